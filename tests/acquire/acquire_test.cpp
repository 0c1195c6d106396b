// Acquisition's portable rules, and one picture's download and staging through the local file
// operations: the "SRC" copy, the staged image, the progress and the Stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acquire.h"
#include "bmp.h"
#include "cardgen.h"
#include "test_files.h"
#include "camera_ui.h"

namespace {

// Writes a file, also an empty one.
bool Put(const std::string& path, const testfiles::Bytes& bytes) {
    // Opening for writing truncates, so a file left by an earlier case is replaced whole.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // An empty vector skips fwrite, as its data pointer may be null. The close comes first in the
    // return below, so the file is closed even when the write fell short, and a failing close also
    // gives false.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Everything not set here stays zero. With image false the picture name is empty, which is how the
// tests make an entry of sound memos alone.
PictureRecord Picture(bool selected, bool image = true, int sounds = 0, bool deleted = false) {
    PictureRecord record{};
    record.selected = selected;
    record.markedForDeletion = deleted;
    record.soundCount = static_cast<int16_t>(sounds);
    if (image) std::strcpy(record.pictureName, "AUT_0051.JPG");
    return record;
}

// The span runs from first up to, but not including, end: a marked picture at index 1 refuses the
// span 0 to 2 with 35 but not the span 0 to 1. Refusal 36 needs a span of one entry that holds
// sound memos only and no companion; two such entries in the span 0 to 2 pass.
TEST(AcquisitionRefusal, FollowsTheSelectionSpan) {
    struct Case {
        const char* what;
        std::vector<PictureRecord> records;
        int first, end, current;
        bool companion;
        uint16_t refusal;
    };
    const Case cases[] = {
        {"plain pictures", {Picture(true), Picture(true)}, 0, 2, 0, false, 0},
        {"one sound memo alone", {Picture(true), Picture(true, false, 2)}, 1, 2, 1, false, 36},
        {"one sound memo alone, companion attached", {Picture(true, false, 2)}, 0, 1, 0, true, 0},
        {"sound memos alone in a wider span", {Picture(true, false, 1), Picture(true, false, 1)}, 0, 2, 0, false, 0},
        {"a picture with sound memos", {Picture(true, true, 2)}, 0, 1, 0, false, 0},
        {"selected and marked", {Picture(true), Picture(true, true, 0, true)}, 0, 2, 0, false, 35},
        {"marked but not selected", {Picture(true), Picture(false, true, 0, true)}, 0, 2, 0, false, 0},
        {"marked outside the span", {Picture(true), Picture(true, true, 0, true)}, 0, 1, 0, false, 0},
        {"a span past the gallery's end", {Picture(true)}, 0, 40, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcquisitionRefusal(c.records.data(), int(c.records.size()), c.first, c.end, c.current, c.companion),
                  c.refusal)
            << c.what;
}

// The search starts at the third argument and returns that very index if it qualifies. When
// nothing qualifies it returns the end of the span, cut to the record count, so callers can
// compare the result with the end.
TEST(NextAcquireIndex, SkipsUnselectedAndSoundOnlyEntries) {
    const std::vector<PictureRecord> records = {Picture(false), Picture(true, false, 1), Picture(true), Picture(true)};
    EXPECT_EQ(NextAcquireIndex(records.data(), 4, 0, 4, false), 2);
    EXPECT_EQ(NextAcquireIndex(records.data(), 4, 0, 4, true), 1) << "a companion takes sound memos alone";
    EXPECT_EQ(NextAcquireIndex(records.data(), 4, 3, 4, false), 3);
    EXPECT_EQ(NextAcquireIndex(records.data(), 4, 4, 4, false), 4);
    // Record 2 is selected but lies outside the span 0 to 2, so this 2 is the span's end and not a
    // find.
    EXPECT_EQ(NextAcquireIndex(records.data(), 4, 0, 2, false), 2) << "nothing in the span";
    EXPECT_EQ(NextAcquireIndex(records.data(), 4, 0, 90, false), 2) << "the span is cut to the gallery";
    // With a count of 2 the selected records 2 and 3 are out of reach, and the end of 90 is cut to
    // 2.
    EXPECT_EQ(NextAcquireIndex(records.data(), 2, 0, 90, false), 2);
}

TEST(PictureStatusText, NumbersFromOne) {
    char text[32];
    PictureStatusText(text, sizeof text, "Loading picture #", 0);
    EXPECT_STREQ(text, "Loading picture #1");
    PictureStatusText(text, sizeof text, "Processing picture #", 9999);
    EXPECT_STREQ(text, "Processing picture #10000");
}

// Folder and name are joined with no separator added, so the folder must bring its own trailing
// slash. A buffer too small for the whole path gives false.
TEST(PicturePath, IsTheFolderAndAtMostTwelveCharacters) {
    PictureRecord record = Picture(true);
    std::strcpy(record.folder, "/card/RI97/CTG_0001/");
    char path[300];
    ASSERT_TRUE(PicturePath(record, path, sizeof path));
    EXPECT_STREQ(path, "/card/RI97/CTG_0001/AUT_0051.JPG");
    // A name that fills its field without a terminating zero stays at 12 characters.
    std::memset(record.pictureName, 'A', sizeof record.pictureName);
    ASSERT_TRUE(PicturePath(record, path, sizeof path));
    EXPECT_EQ(std::string(path), "/card/RI97/CTG_0001/AAAAAAAAAAAA");
    EXPECT_FALSE(PicturePath(record, path, 10));
}

// Staging through the local file operations.
class Staging : public ::testing::Test {
protected:
    void SetUp() override {
        StorageMode = 0;
        dir = testfiles::TempDir();
        src = dir + "/SRC";
        dst = dir + "/DST";
        ASSERT_TRUE(Put(src, {}));
        // Three known bytes stand in the staged image beforehand, so a failing case can show that
        // they were not overwritten.
        ASSERT_TRUE(Put(dst, {1, 2, 3}));
        record = Picture(true);
        std::snprintf(record.folder, sizeof record.folder, "%s/", dir.c_str());
        // The route gets pointers into the fixture's strings, so src and dst must not change while
        // the route is in use.
        route.srcPath = src.c_str();
        route.dstPath = dst.c_str();
        // The hooks below are lambdas without captures and can reach only static data, hence the
        // static list. It outlives each fixture and has to be emptied before the next test.
        steps.clear();
    }
    // CameraUi is shared by the whole program; a hook left set would still be called in later
    // tests.
    void TearDown() override {
        CameraUi.progressShown = nullptr;
        CameraUi.operationRunning = nullptr;
        CameraUi.showProgress = nullptr;
    }

    std::string dir, src, dst;
    PictureRecord record{};
    StageRoute route{};
    static std::vector<std::string> steps;
};
std::vector<std::string> Staging::steps;

TEST_F(Staging, DirectRouteWritesTheCopyAndTheStagedImage) {
    cardgen::JpegOptions options;
    options.xDensity = 300;
    options.yDensity = 150;
    const cardgen::Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(640, 480, 7, 3), 640, 480, 3, options);
    ASSERT_TRUE(Put(dir + "/AUT_0051.JPG", jpeg));
    route.processing = [](int16_t index) { steps.push_back("processing " + std::to_string(index)); };
    // This hook is set although no call is expected: route.companion stays unset, so the list of
    // steps must not contain "properties".
    route.fillPropertyTexts = [](int16_t) { steps.push_back("properties"); };
    ProgressShown = true;
    CameraUi.progressShown = [] { return ProgressShown; };
    CameraUi.showProgress = [](int16_t step) { steps.push_back("progress " + std::to_string(step)); };
    EXPECT_EQ(DownloadAndStage(record, 4, route), 0);
    // The flag is global and is cleared before the checks, so that a failing ASSERT cannot leave
    // it set for the next test.
    ProgressShown = false;
    EXPECT_EQ(testfiles::Read(src), jpeg);
    const testfiles::Bytes staged = testfiles::Read(dst);
    // The size is a 54-byte bitmap header and 640 x 480 x 3 = 921600 bytes of pixels.
    ASSERT_EQ(staged.size(), 921654u);
    // The density is stored low byte first: 300 is 0x012C, so byte 38 holds 0x2C and byte 39 holds
    // 0x01.
    EXPECT_EQ(staged[38] | staged[39] << 8, 300);
    EXPECT_EQ(staged[42] | staged[43] << 8, 150);
    // The read's progress, then the processing status and the decoder's progress.
    const std::vector<std::string> expected = {"progress 21", "processing 4", "progress 21"};
    EXPECT_EQ(steps, expected) << "no companion: no property texts";
}

TEST_F(Staging, CompanionGetsPropertiesAndSoundMemos) {
    const cardgen::Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(64, 48, 1, 3), 64, 48, 3, {});
    ASSERT_TRUE(Put(dir + "/AUT_0051.JPG", jpeg));
    record.soundCount = 2;
    route.companion = true;
    route.fillPropertyTexts = [](int16_t) { steps.push_back("properties"); };
    route.loadSoundMemos = [](int16_t) { steps.push_back("sounds"); };
    EXPECT_EQ(DownloadAndStage(record, 0, route), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"properties", "sounds"}));
}

TEST_F(Staging, LibraryRouteGetsTheDownloadedPicture) {
    // These four bytes are no JPEG. The download succeeds because this route hands them to
    // libraryConvert as they are.
    ASSERT_TRUE(Put(dir + "/AUT_0051.JPG", {9, 8, 7, 6}));
    route.libraryRoute = true;
    static testfiles::Bytes given;
    route.libraryConvert = [](int16_t, const uint8_t* data, uint32_t size) -> int16_t {
        given.assign(data, data + size);
        return 0;
    };
    EXPECT_EQ(DownloadAndStage(record, 0, route), 0);
    EXPECT_EQ(given, (testfiles::Bytes{9, 8, 7, 6}));
    EXPECT_EQ(testfiles::Read(src), (testfiles::Bytes{9, 8, 7, 6}));
    route.libraryConvert = nullptr;
    EXPECT_EQ(DownloadAndStage(record, 0, route), -1) << "no library: nothing staged";
}

// Whether a file can be staged must be settled before the staged image is opened for writing, or
// the three bytes from SetUp would be lost.
TEST_F(Staging, FilesThatCannotBeStagedLeaveTheStagedImageAlone) {
    struct Case {
        const char* what;
        bool write;
        testfiles::Bytes bytes;
    };
    const Case cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"not a JPEG", true, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}},
    };
    for (const Case& c : cases) {
        // The file of the case before is removed first, so that "missing" and the cases after it
        // do not depend on their order.
        std::remove((dir + "/AUT_0051.JPG").c_str());
        if (c.write) {
            ASSERT_TRUE(Put(dir + "/AUT_0051.JPG", c.bytes));
        }
        EXPECT_EQ(DownloadAndStage(record, 0, route), -1) << c.what;
        EXPECT_EQ(testfiles::Read(dst), (testfiles::Bytes{1, 2, 3})) << c.what;
    }
    record.pictureName[0] = '\0';
    EXPECT_EQ(DownloadAndStage(record, 0, route), -1) << "no image file name";
}

}  // namespace
