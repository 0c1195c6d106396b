// Camera supervision's decisions: which status message comes first, what a poll tick does,
// when the connection is given up, and which ports a port choice tries.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "requests.h"

namespace {

// Table-driven checks of the decision functions behind camera supervision: the message a status
// record gives, the action and the give-up rule of a poll tick, and how a port choice, a stored
// port or a setting text becomes the ports to try, a list position or an entry text. Each test
// passes plain values to one function and compares what comes back, so nothing is carried from one
// test to the next and their order does not matter. Port tests build their listings as SystemPort
// values, mostly through Listed.
struct StatusCase {
    uint32_t words[7];
    uint16_t message;
};

TEST(CameraStatusReport, FirstConditionInReportOrderWins) {
    // Rows with several words set pin the order: word 0 gives 39 whatever else is set, words 1 and
    // 4 together give 32, word 3 gives 41, and words 5 or 6 give 40. In {0, 1, 0, 1, 0, 1, 0} word
    // 4 is clear, so 32 is passed over and word 3 gives 41 ahead of word 5.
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
    // An unexpected poll value falls back to Skip, so it neither queries the camera nor closes the
    // source.
    EXPECT_EQ(PollActionFor(-1), PollAction::Skip);
    EXPECT_EQ(PollActionFor(3), PollAction::Skip);
}

TEST(CameraPollTick, GivesUpOnFailedQueryOrShownMessage) {
    // Only a zero result with no message shown keeps the connection. The -1 row shows that
    // negative results count as failures too, not just the positive codes.
    EXPECT_FALSE(PollGivesUp(0, false));
    EXPECT_TRUE(PollGivesUp(0, true));
    EXPECT_TRUE(PollGivesUp(LINKERR_PORT, false));
    EXPECT_TRUE(PollGivesUp(LINKERR_RETRIES, false));
    EXPECT_TRUE(PollGivesUp(-1, false));
}

// The ports of a listing, by number, without names.
std::vector<SystemPort> Listed(std::initializer_list<int16_t> numbers) {
    std::vector<SystemPort> ports;
    // Order and out-of-range numbers are kept as given; the rows with 0 and 257 depend on that to
    // show that PortsToTry drops them.
    for (int16_t n : numbers) ports.push_back(SystemPort{n, {}});
    return ports;
}

TEST(PortChoice, ChoiceGivesPortsInOrder) {
    struct Case {
        int16_t choice, stored;
        std::vector<SystemPort> listed;
        std::vector<int16_t> ports;
    };
    // A stored port is tried even when it is not listed (5, then 1, 7, 12) and is not repeated
    // where it is (3, then 1, 2, 4). A stored 0 is left out, and listed 0 and 257 are dropped, so
    // 0, 257, 7 with stored 1 gives 1, 7.
    const Case cases[] = {
        // Automatic selection: the stored port first, then every listed port in its order.
        {kPortChoiceAutomatic, 1, Listed({1, 2, 3, 4}), {1, 2, 3, 4}},
        {kPortChoiceAutomatic, 3, Listed({1, 2, 3, 4}), {3, 1, 2, 4}},
        {kPortChoiceAutomatic, 12, Listed({1, 7, 12}), {12, 1, 7}},
        {kPortChoiceAutomatic, 5, Listed({1, 7, 12}), {5, 1, 7, 12}},
        {kPortChoiceAutomatic, 0, Listed({1, 7, 12}), {1, 7, 12}},
        {kPortChoiceAutomatic, 1, Listed({}), {1}},
        {kPortChoiceAutomatic, 1, Listed({0, 257, 7}), {1, 7}},
        // A chosen port alone, listed or not; no choice tries nothing.
        {1, 3, Listed({1, 2, 3, 4}), {1}},
        {4, 1, Listed({1, 2, 3, 4}), {4}},
        {12, 1, Listed({1, 7, 12}), {12}},
        {256, 1, Listed({}), {256}},
        {kPortChoiceNone, 1, Listed({1, 2, 3, 4}), {}},
        {257, 1, Listed({1}), {}},
        {-3, 1, Listed({1}), {}},
    };
    for (const Case& c : cases) {
        int16_t ports[kPortsToTryRoom] = {};
        const int count = PortsToTry(c.choice, c.stored, c.listed.data(), int(c.listed.size()), ports);
        // Only the first count entries are compared, so a wrong count fails even when the numbers
        // before it are right.
        EXPECT_EQ(std::vector<int16_t>(ports, ports + count), c.ports)
            << "choice " << c.choice << " stored " << c.stored;
    }
}

TEST(PortChoice, AutomaticSelectionTriesEachOfAllPortsOnce) {
    std::vector<SystemPort> all;
    // Listed from the highest number down, so port 200 has to be moved to the front from within
    // the list.
    for (int16_t n = kLastPortNumber; n >= 1; --n) all.push_back(SystemPort{n, {}});
    int16_t ports[kPortsToTryRoom] = {};
    const int count = PortsToTry(kPortChoiceAutomatic, 200, all.data(), int(all.size()), ports);
    ASSERT_EQ(count, kLastPortNumber);
    EXPECT_EQ(ports[0], 200);
    std::vector<int16_t> sorted(ports, ports + count);
    std::sort(sorted.begin(), sorted.end());
    // With the count already checked, entry i being i + 1 proves that no port is missing and none
    // is repeated.
    for (int i = 0; i < count; ++i) EXPECT_EQ(sorted[i], i + 1);
}

TEST(PortChoice, StoredPortIsSelectedWhereListedElseAutomatic) {
    const std::vector<SystemPort> listed = Listed({1, 7, 12});
    // Positions count from 1 because 0 means automatic selection: 7 is second in 1, 7, 12 and
    // gives 2, while 4 is not listed and gives 0.
    const std::pair<int16_t, int> table[] = {{1, 1}, {7, 2}, {12, 3}, {4, 0}, {0, 0}, {-3, 0}, {257, 0}};
    for (auto [stored, position] : table)
        EXPECT_EQ(PortListPosition(stored, listed.data(), int(listed.size())), position) << stored;
}

TEST(PortChoice, EntryIsTheDevicesNameElseTheNumberedText) {
    struct Case {
        SystemPort port;
        const char* text;
    };
    const Case cases[] = {
        {{7, {}}, "Connection port ( COM7 )"},
        {{12, {}}, "Connection port ( COM12 )"},
        {{256, {}}, "Connection port ( COM256 )"},
        {{7, "USB-SERIAL CH340 (COM7)"}, "USB-SERIAL CH340 (COM7)"},
    };
    for (const Case& c : cases) {
        char text[64] = {};
        PortEntryText(c.port, "Connection port ( COM%u )", text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // Eight bytes hold seven characters and the terminator, so the 23-character name ends after
    // USB-SER.
    char small[8] = {};
    PortEntryText(SystemPort{7, "USB-SERIAL CH340 (COM7)"}, "", small, sizeof small);
    EXPECT_STREQ(small, "USB-SER") << "cut to the room it has";
}

TEST(PortSetting, ValueFromOneTo256ElseTheDefault) {
    // Surrounding spaces and leading zeros are accepted, so " 12 " gives 12 and "007" gives 7. A
    // sign, a letter, an inner space or a number too large to convert makes the text invalid as a
    // whole: "12abc" gives 1, not 12.
    const std::pair<const char*, int16_t> table[] = {
        {"1", 1},     {"7", 7},     {"12", 12},  {"256", 256},
        {" 12 ", 12}, {"007", 7},   {"0", 1},    {"257", 1},
        {"-3", 1},    {"abc", 1},   {"COM7", 1}, {"12abc", 1},
        {"", 1},      {nullptr, 1}, {"+7", 1},   {"99999999999999999999", 1},
        {"1 2", 1},
    };
    for (auto [text, port] : table) EXPECT_EQ(PortNumberFromSetting(text), port) << (text ? text : "(missing)");
}

}  // namespace
