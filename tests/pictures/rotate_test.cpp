/*
 * Checks that a 24-bit bitmap is turned by quarter turns with its pixels, headers and row padding
 * right, and that finishing a staged picture applies this to the file on disk. The test bitmaps
 * store each pixel's own coordinates in its colour, so a turned pixel tells where it came from.
 * The rotation tests pass bytes to RotateStagedBitmap and free the buffer it returns. The
 * finishing tests write a staged file, fill a record and a context, call FinishStagedImage and
 * read the files back. StagedImagePath and CameraUi are globals shared between tests, so they are
 * reset where a stale value would matter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "camera_ui.h"
#include "cardgen.h"
#include "decode.h"
#include "finish.h"
#include "rotate.h"
#include "test_files.h"
#include "transfer.h"

using testfiles::Bytes;

namespace {

// A bottom-up 24-bit BMP whose pixel (x, y) is (x, y, 0xA5) in blue, green, red order.
Bytes NumberedBmp(uint32_t width, uint32_t height) {
    BmpFileHeader file;
    BmpInfoHeader info;
    MakeBmpHeaders24(width, height, 72, 72, &file, &info);
    // The buffer starts zeroed, so the padding after each row stays 0. A row 10 pixels wide takes
    // 30 bytes and is padded to 32.
    Bytes bmp(54 + info.biSizeImage, 0);
    memcpy(bmp.data(), &file, 14);
    memcpy(bmp.data() + 14, &info, 40);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // PixelAt takes coordinates from the picture's top-left corner and finds the stored
            // row itself. It returns a const pointer, and casting that away is valid because bmp
            // is a local, non-const buffer.
            uint8_t* p = const_cast<uint8_t*>(testfiles::PixelAt(bmp, x, y));
            // Only the low byte of a coordinate fits, so x = 639 is stored as 127 and columns 256
            // apart look alike.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 0xA5;
        }
    return bmp;
}

// A rotation in quarter turns with the size expected after it; stride is the bytes of one stored
// row, padding included.
struct Turn {
    uint8_t rotation;
    int32_t width, height;
    uint32_t stride;
};
// Named and printed by its quarter turns.
std::string TurnName(const Turn& t) { return "QuarterTurns" + std::to_string(t.rotation); }
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Turn.
void PrintTo(const Turn& t, std::ostream* out) { *out << TurnName(t); }

// The instantiated tests run under the prefix Turns/, which keeps them apart from the plain tests
// below that use the same suite name.
class StagedRotation : public ::testing::TestWithParam<Turn> {};

TEST_P(StagedRotation, HeadersAndCornersOf640x480) {
    const Turn t = GetParam();
    const Bytes bmp = NumberedBmp(640, 480);
    uint8_t* out = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(RotateStagedBitmap(bmp.data(), bmp.size(), t.rotation, &out, &size));
    // Copied and freed at once, so a later failing check cannot leak the buffer.
    const Bytes turned(out, out + size);
    free(out);
    const BmpInfoHeader info = testfiles::InfoHeaderOf(turned);
    EXPECT_EQ(+info.biWidth, t.width);
    EXPECT_EQ(+info.biHeight, t.height);
    // For one quarter turn this is 1440 * 640 = 921600. The unary plus hands EXPECT_EQ a copy of
    // the header field instead of a reference to it.
    EXPECT_EQ(+info.biSizeImage, t.stride * t.height);
    EXPECT_EQ(+testfiles::FileHeaderOf(turned).bfSize, 54 + t.stride * t.height);
    EXPECT_EQ(+info.biXPelsPerMeter, 72u);
    // Where the top-left pixel (0, 0) and the top-right pixel (639, 0) went.
    const int w = t.width, h = t.height;
    // One turn is clockwise: for the 480 x 640 result the old top-left lands at (479, 0) and the
    // old top-right at (479, 639). Three turns are one turn counter-clockwise, which brings the
    // old top-right to (0, 0). Two corners are needed to tell a turn from a mirror image.
    int topLeftX = 0, topLeftY = 0, topRightX = 0, topRightY = 0;
    switch (t.rotation) {
        case 1: topLeftX = w - 1, topLeftY = 0, topRightX = w - 1, topRightY = h - 1; break;
        case 2: topLeftX = w - 1, topLeftY = h - 1, topRightX = 0, topRightY = h - 1; break;
        case 3: topLeftX = 0, topLeftY = h - 1, topRightX = 0, topRightY = 0; break;
    }
    const uint8_t* a = testfiles::PixelAt(turned, topLeftX, topLeftY);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 0xA5);
    const uint8_t* b = testfiles::PixelAt(turned, topRightX, topRightY);
    EXPECT_EQ(b[0], 639 & 0xFF);
    EXPECT_EQ(b[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, StagedRotation,
                         ::testing::Values(Turn{1, 480, 640, 1440}, Turn{2, 640, 480, 1920}, Turn{3, 480, 640, 1440}),
                         [](const ::testing::TestParamInfo<Turn>& info) { return TurnName(info.param); });

TEST(StagedRotation, QuarterTurnOf10x1GivesOnePixelRowsWithAZeroByte) {
    const Bytes bmp = NumberedBmp(10, 1);
    uint8_t* out = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(RotateStagedBitmap(bmp.data(), bmp.size(), 1, &out, &size));
    const Bytes turned(out, out + size);
    free(out);
    const BmpInfoHeader info = testfiles::InfoHeaderOf(turned);
    EXPECT_EQ(+info.biWidth, 1);
    EXPECT_EQ(+info.biHeight, 10);
    // Each row holds one pixel of 3 bytes padded to 4, so ten rows take 40 bytes and the file 94
    // with its headers.
    EXPECT_EQ(+info.biSizeImage, 40u);
    ASSERT_EQ(turned.size(), 94u);
    for (int row = 0; row < 10; ++row) {
        // Stored row r is picture row 9 - r, which holds the pixel that was at x = 9 - r.
        EXPECT_EQ(turned[54 + 4 * row], 9 - row);
        EXPECT_EQ(turned[54 + 4 * row + 3], 0);
    }
}

TEST(StagedRotation, EveryPixelOfA5x3TurnLandsWhereTheTableSays) {
    // Odd and unequal sides mean both the source rows (15 bytes, padded to 16) and the turned rows
    // (9 bytes, padded to 12) carry padding, and swapped dimensions cannot pass.
    const Bytes bmp = NumberedBmp(5, 3);
    for (uint8_t rotation = 1; rotation <= 3; ++rotation) {
        uint8_t* out = nullptr;
        uint64_t size = 0;
        ASSERT_TRUE(RotateStagedBitmap(bmp.data(), bmp.size(), rotation, &out, &size));
        const Bytes turned(out, out + size);
        free(out);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Under one turn the pixel at (4, 0) goes to (2, 4), the bottom-right of the 3 x 5
                // result; under three turns it goes to (0, 0).
                int nx = 0, ny = 0;
                if (rotation == 1) nx = 3 - 1 - y, ny = x;
                if (rotation == 2) nx = 5 - 1 - x, ny = 3 - 1 - y;
                if (rotation == 3) nx = y, ny = 5 - 1 - x;
                const uint8_t* p = testfiles::PixelAt(turned, nx, ny);
                EXPECT_EQ(p[0], x);
                EXPECT_EQ(p[1], y);
            }
    }
}

TEST(StagedRotation, BadHeadersAreRefused) {
    const Bytes good = NumberedBmp(16, 16);
    struct Case {
        const char* name;
        // Damages one property of a valid file. Bytes 10 to 13 hold the pixel offset, 18 to 21 the
        // width, 22 to 25 the height and 28 the low byte of the bit count, all little-endian, so
        // changing the last byte of a field makes it huge or negative.
        void (*spoil)(Bytes&);
    } cases[] = {
        {"Truncated", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"EightBits", [](Bytes& b) { b[28] = 8; }},
        {"WidthHuge", [](Bytes& b) { b[21] = 0x7F; }},
        {"HeightNegative", [](Bytes& b) { b[25] = 0xFF; }},
        {"OffsetOutside", [](Bytes& b) { b[13] = 0x7F; }},
        {"HeadersOnly", [](Bytes& b) { b.resize(54); }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.spoil(bad);
        uint8_t* out = nullptr;
        uint64_t size = 0;
        EXPECT_FALSE(RotateStagedBitmap(bad.data(), bad.size(), 1, &out, &size)) << c.name;
        // A refusal leaves the output pointer null, so there is nothing to free.
        EXPECT_EQ(out, nullptr);
    }
}

class Finishing : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testfiles::TempDir();
        staged = dir + "/DST.tmp";
        record = PictureRecord{};
        current = &record;
        context = FinishContext{};
        // The context points at the fixture's own record, so a test can change record after SetUp
        // and FinishStagedImage sees the change.
        context.record = current;
    }
    // The hook is a global, so it is cleared to keep one test's function from reaching the next.
    void TearDown() override { CameraUi.progressShown = nullptr; }
    static PictureRecord* current;
    PictureRecord record;
    FinishContext context{};
    std::string dir;
    std::string staged;
};
PictureRecord* Finishing::current = nullptr;

TEST_F(Finishing, UprightPictureLeavesTheFileAndSetsThePath) {
    // Rows of 33 pixels take 99 bytes and one of padding, and the comparison below covers that
    // padding too.
    const Bytes bmp = NumberedBmp(33, 7);
    testfiles::Write(staged, bmp);
    // Cleared first, so a path left by an earlier test cannot satisfy the check.
    StagedImagePath[0] = 0;
    FinishStagedImage(4, staged.c_str(), context);
    EXPECT_STREQ(StagedImagePath, staged.c_str());
    EXPECT_EQ(testfiles::Read(staged), bmp);
}

TEST_F(Finishing, TurnedPictureIsRotatedInPlaceWithStatusAndProgressRestored) {
    testfiles::Write(staged, NumberedBmp(640, 480));
    record.rotation = 1;
    // Static variables let the lambda below work without captures. Their starting values are the
    // wrong answers, so the checks fail if the callback never runs.
    static int statusIndex = -1;
    static bool progressDuring = true;
    context.rotationStatus = [](int16_t index) {
        statusIndex = index;
        progressDuring = CameraProgressShown();
    };
    bool (*shown)() = [] { return true; };
    CameraUi.progressShown = shown;
    FinishStagedImage(4, staged.c_str(), context);
    // The hook must read as not shown while the status callback runs, and afterwards be the same
    // function pointer as before.
    EXPECT_EQ(CameraUi.progressShown, shown);
    EXPECT_EQ(statusIndex, 4);
    EXPECT_FALSE(progressDuring);
    const Bytes turned = testfiles::Read(staged);
    EXPECT_EQ(turned.size(), 921654u);
    EXPECT_EQ(+testfiles::InfoHeaderOf(turned).biWidth, 480);
    EXPECT_EQ(testfiles::PixelAt(turned, 479, 0)[2], 0xA5);
}

TEST_F(Finishing, CompanionGetsTheThumbnailFileAsStored) {
    const Bytes thumbnail = cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, {});
    testfiles::Write(dir + "/THM_0051.JPG", thumbnail);
    testfiles::Write(staged, NumberedBmp(4, 4));
    // Static because the context keeps only a pointer to these characters.
    static std::string thu;
    thu = testfiles::Existing(dir, "THU.tmp");
    snprintf(record.folder, sizeof record.folder, "%s/", dir.c_str());
    memcpy(record.thumbnailName, "THM_0051.JPG", 12);
    context.companionThumbnail = true;
    context.thumbnailWorkFile = thu.c_str();
    FinishStagedImage(4, staged.c_str(), context);
    EXPECT_EQ(testfiles::Read(thu), thumbnail);
    // A missing thumbnail leaves the earlier copy.
    memcpy(record.thumbnailName, "THM_0099.JPG", 12);
    // The second run finds no THM_0099.JPG, so the work file must be neither emptied nor deleted.
    FinishStagedImage(4, staged.c_str(), context);
    EXPECT_EQ(testfiles::Read(thu), thumbnail);
}

TEST_F(Finishing, CompanionGetsTheCachedEntryOfTheThumbnailFile) {
    const Bytes thumbnail = cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, 1, 3), 80, 60, 3, {});
    testfiles::Write(dir + "/THM_0051.JPG", thumbnail);
    testfiles::Write(staged, NumberedBmp(4, 4));
    static std::string thu;
    thu = testfiles::Existing(dir, "THU.tmp");
    snprintf(record.folder, sizeof record.folder, "%s/", dir.c_str());
    memcpy(record.thumbnailName, "THM_0051.JPG", 12);
    record.timeKeyLow = 42;
    // The entry stands for the file: bytes of the file's size that the file does not hold.
    static ThumbnailCacheKey asked;
    const ThumbnailCache cache{9, [](const ThumbnailCacheKey& key, uint32_t* size) {
                                   asked = key;
                                   // Allocated with malloc, since a found thumbnail is released
                                   // with free.
                                   auto* data = static_cast<uint8_t*>(malloc(key.size));
                                   memset(data, 0xC3, key.size);
                                   *size = key.size;
                                   return data;
                               },
                               nullptr, nullptr};
    context.companionThumbnail = true;
    context.thumbnailWorkFile = thu.c_str();
    context.thumbnailCache = &cache;
    FinishStagedImage(4, staged.c_str(), context);
    EXPECT_EQ(testfiles::Read(thu), Bytes(thumbnail.size(), 0xC3));
    EXPECT_EQ(asked.model, 9u);
    // The key's size comes from the thumbnail file on disk, its time from the record, its model
    // from the cache, and its path from the folder and name joined.
    EXPECT_EQ(asked.size, thumbnail.size());
    EXPECT_EQ(asked.timeLow, 42u);
    EXPECT_EQ(asked.path, dir + "/THM_0051.JPG");
}

TEST_F(Finishing, UnreadableStagedImageIsAnnouncedUnrotated) {
    // A rotation is requested but the file cannot be read; the path must still be set.
    record.rotation = 2;
    const std::string missing = dir + "/none.bmp";
    FinishStagedImage(4, missing.c_str(), context);
    EXPECT_STREQ(StagedImagePath, missing.c_str());
}

}  // namespace
