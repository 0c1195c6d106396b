/*
 * Decodes generated JPEG and TIFF pictures into BMP files and checks headers, pixels, progress
 * steps and refusals. The test fixture prepares an output file that already exists, its Decode
 * helper runs DecodePictureToBmp on bytes in memory, and the tests look at the result code
 * together with what the file then holds. The output file has to exist beforehand, since the
 * decoder does not create it. DualGalleryFlag and the two progress hooks are globals shared with
 * the decoder, so the fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include "cardgen.h"
#include "camera.h"
#include "decode.h"
#include "source.h"
#include "test_files.h"

using testfiles::Bytes;

namespace {

// Gives each test its own setup with an existing output file. The refusal tests rely on that
// file's first contents, the three letters "old".
class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testfiles::TempDir();
        out = testfiles::Existing(dir, "DST.tmp");
        DualGalleryFlag = false;
    }
    void TearDown() override {
        DualGalleryFlag = false;
        // The hooks are global pointers. Left set, they would make the decoder of a later test
        // call back into this one.
        ShowProgressHook = nullptr;
        ProgressShownHook = nullptr;
    }
    // Returns the file as it stands after the call, whether or not decoding worked, so a refusal
    // can be checked for leaving it alone. The result code goes out by pointer; callers start it
    // at -1, which is neither the success 0 nor the failure 1.
    Bytes Decode(const Bytes& file, int tiffMode, int* result) {
        *result = DecodePictureToBmp(file.data(), static_cast<uint32_t>(file.size()), out.c_str(), tiffMode);
        return testfiles::Read(out);
    }
    std::string dir;
    std::string out;
};

Bytes ColourJpeg(int width, int height, const cardgen::JpegOptions& options) {
    return cardgen::EncodeJpeg(cardgen::DrawPicture(width, height, 7, 3), width, height, 3, options);
}

// One density setting of a JPEG and the two raw header values expected for it. A want value is
// compared with the BMP field as it is, with no conversion to metres.
struct ResolutionCase {
    const char* name;
    bool jfif;
    int unit;
    int x;
    int y;
    bool dual;
    uint32_t wantX;
    uint32_t wantY;
};
// Printed by its name in the test listing.
void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.name; }

class JpegResolutionTest : public DecodeTest, public ::testing::WithParamInterface<ResolutionCase> {};

// With JFIF and unit 1 the densities go into the header unchanged, so 300 and 200 stay 300 and
// 200. A density of zero becomes 0xFFFFFFFF, each axis by itself. With unit 2, or without JFIF,
// the file's numbers are ignored and both axes get 144, or 180 when DualGalleryFlag is set.
TEST_P(JpegResolutionTest, ResolutionFieldsFollowTheJfifDensityRule) {
    const ResolutionCase& c = GetParam();
    cardgen::JpegOptions options;
    options.jfif = c.jfif;
    options.densityUnit = c.unit;
    options.xDensity = c.x;
    options.yDensity = c.y;
    // The flag has to be set before Decode, because the decoder reads it while it writes the
    // header.
    DualGalleryFlag = c.dual;
    int result = -1;
    const Bytes bmp = Decode(ColourJpeg(32, 16, options), 0, &result);
    ASSERT_EQ(result, 0);
    const BmpInfoHeader info = testfiles::InfoHeaderOf(bmp);
    // EXPECT_EQ takes its arguments by reference. The plus sign hands it a plain value instead of
    // the header field itself, which need not be aligned.
    EXPECT_EQ(+info.biXPelsPerMeter, c.wantX);
    EXPECT_EQ(+info.biYPelsPerMeter, c.wantY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegResolutionTest,
    ::testing::Values(ResolutionCase{"DotsPerInch", true, 1, 300, 200, false, 300, 200},
                      ResolutionCase{"DotsPerCentimetre", true, 2, 118, 118, false, 144, 144},
                      ResolutionCase{"DotsPerCentimetreSecondEdition", true, 2, 118, 118, true, 180, 180},
                      ResolutionCase{"DensityZero", true, 1, 0, 0, false, 0xFFFFFFFF, 0xFFFFFFFF},
                      ResolutionCase{"OneDensityZero", true, 1, 0, 96, false, 0xFFFFFFFF, 96},
                      ResolutionCase{"NoJfif", false, 1, 300, 300, false, 144, 144},
                      ResolutionCase{"NoJfifSecondEdition", false, 1, 300, 300, true, 180, 180}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return info.param.name; });

TEST_F(DecodeTest, ColourPictureGivesTheStagedLayout) {
    const Bytes jpeg = ColourJpeg(640, 480, {});
    int result = -1;
    const Bytes bmp = Decode(jpeg, 0, &result);
    ASSERT_EQ(result, 0);
    const BmpFileHeader file = testfiles::FileHeaderOf(bmp);
    const BmpInfoHeader info = testfiles::InfoHeaderOf(bmp);
    EXPECT_EQ(+file.bfType, 0x4D42);
    // 640 pixels of 3 bytes make rows of 1920, which need no padding. 480 rows give 921600 bytes,
    // and the 54 header bytes bring the file to 921654.
    EXPECT_EQ(+file.bfSize, 921654u);
    EXPECT_EQ(+file.bfOffBits, 54u);
    EXPECT_EQ(+info.biSize, 40u);
    EXPECT_EQ(+info.biWidth, 640);
    EXPECT_EQ(+info.biHeight, 480);
    EXPECT_EQ(+info.biPlanes, 1);
    EXPECT_EQ(+info.biBitCount, 24);
    EXPECT_EQ(+info.biSizeImage, 921600u);
    EXPECT_EQ(+info.biClrUsed, 0u);
    EXPECT_EQ(bmp.size(), 921654u);
    // The drawn picture's top-left corner is red, its bottom-right corner blue (stored blue, green, red).
    const uint8_t* topLeft = testfiles::PixelAt(bmp, 2, 2);
    // JPEG is lossy, so the colours are checked against limits and not exact values, and at points
    // two pixels in from the corners.
    EXPECT_GT(topLeft[2], 200);
    EXPECT_LT(topLeft[0], 60);
    const uint8_t* bottomRight = testfiles::PixelAt(bmp, 637, 477);
    EXPECT_GT(bottomRight[0], 200);
    EXPECT_LT(bottomRight[2], 60);
}

// A grey picture is also written with 24 bits a pixel. 641 pixels take 1923 bytes, so each row
// gets one padding byte to reach a multiple of four, 1924.
TEST_F(DecodeTest, GreyPicture641WideWritesPaddedColourRows) {
    const Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(641, 20, 3, 1), 641, 20, 1, {});
    int result = -1;
    const Bytes bmp = Decode(jpeg, 0, &result);
    ASSERT_EQ(result, 0);
    const BmpInfoHeader info = testfiles::InfoHeaderOf(bmp);
    EXPECT_EQ(+info.biBitCount, 24);
    EXPECT_EQ(+info.biSizeImage, 1924u * 20);
    ASSERT_EQ(bmp.size(), 54u + 1924 * 20);
    for (int row = 0; row < 20; ++row) {
        const uint8_t* at = bmp.data() + 54 + row * 1924;
        // The last byte of the row is the padding and has to be written as zero. The first pixel
        // has three equal bytes because grey is repeated for blue, green and red.
        EXPECT_EQ(at[1923], 0) << row;
        EXPECT_EQ(at[0], at[1]);
        EXPECT_EQ(at[1], at[2]);
    }
}

TEST_F(DecodeTest, GreyPictureShowsProgressPerRowAndColourOnce) {
    // A lambda turns into a plain function pointer only if it captures nothing, so the list it
    // fills must be static. It then outlives the test and is cleared before each use.
    static std::vector<int> steps;
    steps.clear();
    ShowProgressHook = [](int16_t step) { steps.push_back(step); };
    ProgressShownHook = [] { return true; };
    int result = -1;
    Decode(cardgen::EncodeJpeg(cardgen::DrawPicture(16, 7, 1, 1), 16, 7, 1, {}), 0, &result);
    ASSERT_EQ(result, 0);
    // A grey picture reports after every row, and the step is three times the rows done: 3 for the
    // first, 21 for the seventh. The colour picture of the same height reports just the final 21.
    EXPECT_EQ(steps, (std::vector<int>{3, 6, 9, 12, 15, 18, 21}));
    steps.clear();
    Decode(ColourJpeg(16, 7, {}), 0, &result);
    EXPECT_EQ(steps, (std::vector<int>{21}));
    steps.clear();
    // When ProgressShownHook says no, the step hook is not called at all.
    ProgressShownHook = [] { return false; };
    Decode(ColourJpeg(16, 7, {}), 0, &result);
    EXPECT_TRUE(steps.empty());
}

// The output may be changed only once the whole picture has decoded. All five inputs go to the
// same file, so "old" has to survive every round. They include a picture cut in half, one with 40
// bytes overwritten, a bare start marker and bytes that are no JPEG at all.
TEST_F(DecodeTest, CorruptOrTruncatedJpegLeavesTheFileAsItWas) {
    const Bytes good = ColourJpeg(64, 48, {});
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes corrupt = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) corrupt[i] = 0xFF;
    Bytes headerOnly(good.begin(), good.begin() + 200);
    for (const Bytes& bad : {truncated, corrupt, headerOnly, Bytes{0xFF, 0xD8}, Bytes(100, 0x00)}) {
        int result = -1;
        const Bytes after = Decode(bad, 0, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(after, (Bytes{'o', 'l', 'd'}));
    }
}

// The decoder opens an existing file and reports 1 when there is none. The rule is tried on the
// JPEG path, tiffMode 0, and again on the TIFF path, tiffMode 1.
TEST_F(DecodeTest, MissingOutputFileIsNotCreated) {
    const std::string missing = dir + "/missing.bmp";
    const Bytes jpeg = ColourJpeg(8, 8, {});
    EXPECT_EQ(DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), missing.c_str(), 0), 1);
    EXPECT_TRUE(testfiles::Read(missing).empty());
    const Bytes tiff = cardgen::MakeTiff(cardgen::DrawPicture(8, 8, 1, 3), 8, 8, 3, false, false);
    EXPECT_EQ(DecodePictureToBmp(tiff.data(), static_cast<uint32_t>(tiff.size()), missing.c_str(), 1), 1);
}

TEST_F(DecodeTest, ShorterPictureCutsTheEarlierContents) {
    testfiles::Write(out, Bytes(100000, 0xAB));
    int result = -1;
    const Bytes bmp = Decode(ColourJpeg(8, 2, {}), 0, &result);
    ASSERT_EQ(result, 0);
    // Eight pixels take 24 bytes and two rows 48, so the file shrinks from 100000 bytes to 102.
    // Without the cut, old bytes would trail the picture.
    EXPECT_EQ(bmp.size(), 54u + 24 * 2);
}

// TIFF thumbnails.

TEST_F(DecodeTest, LittleEndianColourTiff80x60GivesBmpOf14454Bytes) {
    const Bytes pixels = cardgen::DrawPicture(80, 60, 5, 3);
    int result = -1;
    const Bytes bmp = Decode(cardgen::MakeTiff(pixels, 80, 60, 3, false, false), 1, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(+testfiles::FileHeaderOf(bmp).bfSize, 14454u);
    // 80 pixels of 3 bytes give 240 a row with no padding, and 60 rows give 14400. The headers add
    // 54.
    EXPECT_EQ(+testfiles::InfoHeaderOf(bmp).biSizeImage, 14400u);
    ASSERT_EQ(bmp.size(), 14454u);
    // Lossless: every pixel is the TIFF's, red and blue exchanged, bottom row first.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // The source is counted from the top row with red first, while PixelAt finds the same
            // x and y in the bottom-up BMP, where blue comes first.
            const uint8_t* want = pixels.data() + (y * 80 + x) * 3;
            const uint8_t* got = testfiles::PixelAt(bmp, x, y);
            ASSERT_EQ(got[0], want[2]);
            ASSERT_EQ(got[1], want[1]);
            ASSERT_EQ(got[2], want[0]);
        }
}

// In a big-endian TIFF a 16-bit value sits in the first two bytes of its four-byte field. Read as
// one 32-bit number, a width of 80 would come out as 80 * 65536 = 5242880.
TEST_F(DecodeTest, BigEndianTiffWithShortWidthReadsTheFirstTwoValueBytes) {
    const Bytes pixels = cardgen::DrawPicture(80, 60, 6, 3);
    int result = -1;
    const Bytes bmp = Decode(cardgen::MakeTiff(pixels, 80, 60, 3, true, true), 1, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(+testfiles::InfoHeaderOf(bmp).biWidth, 80);
    EXPECT_EQ(+testfiles::InfoHeaderOf(bmp).biHeight, 60);
    EXPECT_EQ(testfiles::PixelAt(bmp, 79, 59)[0], pixels[(59 * 80 + 79) * 3 + 2]);
}

TEST_F(DecodeTest, GreyTiffWritesEachByteThreeTimes) {
    const Bytes pixels = cardgen::DrawPicture(7, 3, 1, 1);
    int result = -1;
    const Bytes bmp = Decode(cardgen::MakeTiff(pixels, 7, 3, 1, false, false), 1, &result);
    ASSERT_EQ(result, 0);
    // Seven grey pixels widen to 21 bytes, padded to 24, for each of the three rows.
    EXPECT_EQ(+testfiles::InfoHeaderOf(bmp).biSizeImage, 24u * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t* got = testfiles::PixelAt(bmp, x, y);
            EXPECT_EQ(got[0], pixels[y * 7 + x]);
            EXPECT_EQ(got[1], pixels[y * 7 + x]);
            EXPECT_EQ(got[2], pixels[y * 7 + x]);
        }
}

TEST_F(DecodeTest, TiffWithoutBitsPerSampleIsGrey) {
    Bytes tiff = cardgen::MakeTiff(cardgen::DrawPicture(4, 4, 1, 1), 4, 4, 1, false, false);
    TiffImage image;
    // Turn the BitsPerSample entry (the third) into an unknown tag.
    const uint32_t directory = ReadTiffInteger(tiff.data() + 4, 4, false);
    // The directory starts with a two-byte count, then come entries of 12 bytes, so the third
    // begins at 2 + 2 * 12 = 26. Changing its low tag byte turns 0x0102 into 0x0199, and the
    // reader falls back to one sample a pixel.
    tiff[directory + 2 + 2 * 12] = 0x99;
    ASSERT_TRUE(ReadTiffImage(tiff.data(), static_cast<uint32_t>(tiff.size()), &image));
    EXPECT_EQ(image.samples, 1u);
}

// One way to damage a good TIFF. The function gets the directory's offset, so it can reach a field
// by entry number.
struct BadTiff {
    const char* name;
    void (*spoil)(Bytes& tiff, uint32_t directory);
};
// Printed by its name in the test listing.
void PrintTo(const BadTiff& c, std::ostream* out) { *out << c.name; }

// Writes with the lowest byte first, which fits only the little-endian file that the bad cases
// start from.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Entry i's value field.
size_t Value(uint32_t directory, int i) { return directory + 2 + 12 * i + 8; }

class BadTiffTest : public DecodeTest, public ::testing::WithParamInterface<BadTiff> {};

// Refusal means result 1 and an output file that still reads "old". Every case starts from the
// same good 80 by 60 colour TIFF, so the one change made to it is what causes the refusal.
TEST_P(BadTiffTest, IsRefusedWithoutTouchingTheFile) {
    Bytes tiff = cardgen::MakeTiff(cardgen::DrawPicture(80, 60, 2, 3), 80, 60, 3, false, false);
    // The directory offset is read before the damage is done, so it is still right when a case
    // overwrites the offset in the header.
    GetParam().spoil(tiff, ReadTiffInteger(tiff.data() + 4, 4, false));
    int result = -1;
    const Bytes after = Decode(tiff, 1, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(after, (Bytes{'o', 'l', 'd'}));
}

// Entries 0, 1 and 5 are width, height and strip offset. A size must be checked against the data
// without wrapping: a width of 0xFFFFFFFF times 3 is 0xFFFFFFFD in 32 bits. A height of 61 needs
// just one row, 240 bytes, more than the strip holds. The strip that starts 100 bytes before the
// end has a valid offset but no room for its 14400 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTiffTest,
    ::testing::Values(
        BadTiff{"DirectoryPastTheEnd", [](Bytes& t, uint32_t) { Put32(t, 4, static_cast<uint32_t>(t.size()) - 1); }},
        BadTiff{"DirectoryOffsetHuge", [](Bytes& t, uint32_t) { Put32(t, 4, 0xFFFFFFF0); }},
        BadTiff{"EntriesPastTheEnd", [](Bytes& t, uint32_t d) { Put16(t, d, 0xFFFF); }},
        BadTiff{"StripPastTheEnd", [](Bytes& t, uint32_t d) { Put32(t, Value(d, 5), static_cast<uint32_t>(t.size()) - 100); }},
        BadTiff{"StripOffsetHuge", [](Bytes& t, uint32_t d) { Put32(t, Value(d, 5), 0xFFFFFFFF); }},
        BadTiff{"WidthOverflows", [](Bytes& t, uint32_t d) { Put32(t, Value(d, 0), 0xFFFFFFFF); }},
        BadTiff{"SizesOverflowTogether", [](Bytes& t, uint32_t d) {
                    // 0x80000000 squared is 2 to the power of 62, which is 0 in 32 bits.
                    // Multiplied that way, the huge picture would seem to need no data.
                    Put32(t, Value(d, 0), 0x80000000);
                    Put32(t, Value(d, 1), 0x80000000);
                }},
        BadTiff{"HeightTooLarge", [](Bytes& t, uint32_t d) { Put32(t, Value(d, 1), 61); }},
        BadTiff{"WidthOfOtherType", [](Bytes& t, uint32_t d) { Put16(t, d + 2 + 2, 5); }},
        BadTiff{"NoWidth", [](Bytes& t, uint32_t d) { Put16(t, d + 2, 0x1234); }},
        BadTiff{"NoStrip", [](Bytes& t, uint32_t d) { Put16(t, d + 2 + 5 * 12, 0x1234); }},
        BadTiff{"ZeroWidth", [](Bytes& t, uint32_t d) { Put32(t, Value(d, 0), 0); }},
        BadTiff{"TooShort", [](Bytes& t, uint32_t) { t.resize(7); }}),
    [](const ::testing::TestParamInfo<BadTiff>& info) { return info.param.name; });

}  // namespace
