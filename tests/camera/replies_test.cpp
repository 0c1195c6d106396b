// The camera information reply as the information dialog reads it: the result word says whether
// the camera gave its information, the length word how much of it there is, bounded by the buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "commands.h"
#include "link.h"
#include "protocol.h"

namespace {

using namespace wire;

struct InfoCase {
    const char* name;
    uint32_t result;
    uint32_t lengthWord;
    bool given;
    size_t length;
};

const InfoCase kInfoCases[] = {
    {"information of 40 bytes", 0, 12 + 40, true, 40},
    {"no information", 0, 12, true, 0},
    {"a length inside the header", 0, 5, true, 0},
    {"a length of zero", 0, 0, true, 0},
    {"information that just fits", 0, 12 + kCameraInfoBufferSize - 1, true, kCameraInfoBufferSize - 1},
    {"information one byte too long", 0, 12 + kCameraInfoBufferSize, true, kCameraInfoBufferSize - 1},
    {"the largest length word", 0, 0xFFFFFFFFu, true, kCameraInfoBufferSize - 1},
    {"a failure result", 0x20000001u, 12 + 40, false, 40},
    {"any other result", 1, 12 + 40, false, 40},
};

TEST(CameraInfoReply, ResultAndLengthWordsAreReadAndTheLengthBounded) {
    for (const InfoCase& c : kInfoCases) {
        uint8_t reply[kReplyDataOffset + 8];
        std::memset(reply, 0xAB, sizeof reply);
        PutWord(reply + kTotalLengthOffset, c.lengthWord);
        PutWord(reply + kResultOffset, c.result);
        const CameraInfoReply parsed = ParseCameraInfoReply(reply);
        EXPECT_EQ(parsed.given, c.given) << c.name;
        EXPECT_EQ(parsed.length, c.length) << c.name;
    }
}

}  // namespace
