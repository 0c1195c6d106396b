// Camera supervision's decisions: which status message comes first, what a poll tick does,
// when the connection is given up, and which ports a port choice tries.
#include <gtest/gtest.h>

#include <vector>

#include "requests.h"

namespace {

struct StatusCase {
    uint32_t words[7];
    uint16_t message;
};

TEST(CameraStatusReport, FirstConditionInReportOrderWins) {
    const StatusCase cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, 0},
        {{0, 1, 0, 0, 0, 0, 0}, 0},   // battery flag alone is no trouble
        {{0, 0, 0, 0, 1, 0, 0}, 0},   // low battery without the battery flag neither
        {{0, 0, 7, 0, 0, 0, 0}, 0},   // word 2 is not read
        {{1, 1, 0, 1, 1, 1, 1}, 39},
        {{0, 1, 0, 1, 1, 1, 1}, 32},
        {{0, 1, 0, 1, 0, 1, 0}, 41},
        {{0, 0, 0, 1, 0, 0, 1}, 41},
        {{0, 0, 0, 0, 0, 1, 0}, 40},
        {{0, 0, 0, 0, 0, 0, 1}, 40},
        {{0xFFFFFFFFu, 0, 0, 0, 0, 0, 0}, 39},
    };
    for (const StatusCase& c : cases) {
        StatusRecord status{};
        for (int i = 0; i < 7; ++i) status.words[i] = c.words[i];
        EXPECT_EQ(CameraStatusMessage(status), c.message)
            << c.words[0] << c.words[1] << c.words[2] << c.words[3] << c.words[4] << c.words[5] << c.words[6];
    }
}

TEST(CameraPollTick, EachPollStateHasItsAction) {
    EXPECT_EQ(PollActionFor(kPollBusy), PollAction::Skip);
    EXPECT_EQ(PollActionFor(kPollIdle), PollAction::QueryStatus);
    EXPECT_EQ(PollActionFor(kPollWrongModel), PollAction::CloseSource);
    EXPECT_EQ(PollActionFor(-1), PollAction::Skip);
    EXPECT_EQ(PollActionFor(3), PollAction::Skip);
}

TEST(CameraPollTick, GivesUpOnFailedQueryOrShownMessage) {
    EXPECT_FALSE(PollGivesUp(0, false));
    EXPECT_TRUE(PollGivesUp(0, true));
    EXPECT_TRUE(PollGivesUp(LINKERR_PORT, false));
    EXPECT_TRUE(PollGivesUp(LINKERR_RETRIES, false));
    EXPECT_TRUE(PollGivesUp(-1, false));
}

TEST(PortChoice, ListPositionGivesPortsInOrder) {
    struct Case {
        int position;
        std::vector<int16_t> ports;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}, {-1, {}}, {5, {}}, {200, {}},
    };
    for (const Case& c : cases) {
        int16_t ports[4] = {};
        const int count = PortsToTry(c.position, ports);
        EXPECT_EQ(std::vector<int16_t>(ports, ports + count), c.ports) << "position " << c.position;
    }
}

}  // namespace
