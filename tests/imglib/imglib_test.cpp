// The image library's calls over files of the generator: information, conversion, row output,
// property records and refusals of hostile headers.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "cardgen.h"
#include "imglib.h"
#include "library_files.h"
#include "test_files.h"

namespace {

using cardgen::Bytes;

// Scratch files; the descriptors keep pointers to their paths, which live as long as this.
struct Scratch {
    std::string dir = testfiles::TempDir();
    // A list, because its strings stay where they are when another path is added; a growing vector
    // would move them and leave the descriptors' pointers dangling.
    std::list<std::string> paths;
    const std::string& File(const char* name, const Bytes& bytes) {
        paths.push_back(dir + "/" + name);
        testfiles::Write(paths.back(), bytes);
        return paths.back();
    }
    // The old content lets a test tell an output that was never written from one that was.
    const std::string& Out(const char* name) { return File(name, Bytes{'o', 'l', 'd'}); }
};

ImgFileDescriptor Descriptor(const std::string& path, uint32_t rowLength = 0) {
    // The descriptor keeps path.c_str(), so path must outlive it; a temporary would not do. Inputs
    // leave rowLength 0, outputs give their bytes per row.
    ImgFileDescriptor file;
    PointDescriptor(&file, path.c_str(), rowLength);
    return file;
}

uint32_t Padded(uint32_t bytes) { return (bytes + 3) / 4 * 4; }

// A full set of values that differ from zero and from empty text, so a field left cleared shows up
// in a comparison. exposureThirds counts thirds: -2 is read back as -2 / 3.
cardgen::PictureProperties Properties() {
    cardgen::PictureProperties p;
    p.owner = "Ada Owner";
    p.model = "Snapwell S2";
    p.mode = "Portrait";
    p.flash = true;
    p.exposureThirds = -2;
    p.quality = 6;
    p.colour = true;
    p.macro = true;
    return p;
}

// What each generated picture must be described as.
struct InfoCase {
    const char* name;
    bool raw;
    int width, height, components, dpi;
    // Raw rows are counted with their padding, JPEG rows without: the 65-pixel grey JPEG expects
    // 65, the 163-pixel raw one 164.
    uint16_t rowLength;
};

TEST(ImgReadInfo, DescribesEachGeneratedPicture) {
    const InfoCase cases[] = {
        {"raw colour, odd width, 300 dpi", true, 161, 120, 3, 300, static_cast<uint16_t>(Padded(161 * 3))},
        {"raw grey, odd width, no resolution", true, 163, 7, 1, 0, static_cast<uint16_t>(Padded(163))},
        {"raw colour, one pixel", true, 1, 1, 3, 72, 4},
        {"JPEG colour", false, 64, 48, 3, 72, 64 * 3},
        {"JPEG grey", false, 65, 33, 1, 96, 65},
    };
    Scratch s;
    for (const InfoCase& c : cases) {
        const Bytes pixels = cardgen::DrawPicture(c.width, c.height, 5, c.components);
        Bytes file;
        if (c.raw) {
            file = cardgen::MakeRaw(pixels, c.width, c.height, c.components, c.dpi, c.dpi, Properties());
        } else {
            cardgen::JpegOptions options;
            options.xDensity = options.yDensity = c.dpi;
            file = cardgen::EncodeJpeg(pixels, c.width, c.height, c.components, options);
        }
        ImgFileDescriptor in = Descriptor(s.File("in", file));
        ImgInfo info{};
        ASSERT_EQ(ImgReadInfo(&in, &info), 0) << c.name;
        EXPECT_EQ(info.compressed != 0, !c.raw) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.colourType, c.components == 3 ? 1 : 0) << c.name;
        EXPECT_EQ(info.rowLength, c.rowLength) << c.name;
        EXPECT_EQ(info.xDpi, c.dpi) << c.name;
        EXPECT_EQ(info.yDpi, c.dpi) << c.name;
        // The record's fields at the offsets callers read.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
        // Reads two bytes low byte first, without going through the struct's members. Moving a
        // member of ImgInfo would pass the checks above but fail these.
        auto at16 = [bytes](int offset) { return static_cast<int>(bytes[offset] | (bytes[offset + 1] << 8)); };
        EXPECT_EQ(at16(0) != 0, !c.raw);
        EXPECT_EQ(at16(2), c.rowLength);
        EXPECT_EQ(at16(10), c.components == 3 ? 1 : 0);
        EXPECT_EQ(at16(14), c.width);
        EXPECT_EQ(at16(16), c.height);
        EXPECT_EQ(at16(22), c.dpi);
        EXPECT_EQ(at16(24), c.dpi);
    }
}

TEST(ImgConvertFile, WritesTopRowFirstPaddedToTheOutputRowLength) {
    // Covers the paddings: 483 bytes get one more, 163 get one, 12 get none and 1 gets three.
    struct Case {
        int width, height, components;
    } cases[] = {{161, 120, 3}, {163, 9, 1}, {4, 3, 3}, {1, 1, 1}};
    Scratch s;
    for (const Case& c : cases) {
        const Bytes pixels = cardgen::DrawPicture(c.width, c.height, 7, c.components);
        ImgFileDescriptor in =
            Descriptor(s.File("in.crw", cardgen::MakeRaw(pixels, c.width, c.height, c.components, 0, 0, Properties())));
        // The route's output rows are those of a bitmap: padded to 4 bytes.
        const uint32_t rowBytes = static_cast<uint32_t>(c.width * c.components);
        const uint32_t rowLength = Padded(rowBytes);
        ImgFileDescriptor out = Descriptor(s.Out("out"), rowLength);
        ASSERT_EQ(ImgConvertFile(&in, &out, 21, nullptr), 0);
        const Bytes written = testfiles::Read(s.dir + "/out");
        ASSERT_EQ(written.size(), size_t{rowLength} * c.height) << c.width;
        for (int y = 0; y < c.height; ++y) {
            // Input and output advance by their own row lengths, as the generator's pixels have no
            // padding. Row 0 of the output is the top row, so no flip is expected.
            EXPECT_EQ(0, memcmp(written.data() + y * rowLength, pixels.data() + y * rowBytes, rowBytes)) << y;
            for (uint32_t pad = rowBytes; pad < rowLength; ++pad) EXPECT_EQ(written[y * rowLength + pad], 0);
        }
    }
}

// The callback has no argument for test state, so it keeps its count and limit in these globals; a
// test that uses it must reset them first, since they survive from one test to the next.
int ProgressCalls = 0;
int StopAfter = 0;
std::vector<int> ProgressSeen;
void CountingProgress(int16_t percent, int16_t steps, int32_t* error) {
    // Turns the percentage into a step: 50 with 21 steps gives 1050 / 100 = 10. Call number
    // StopAfter and those after it report -1, which asks for a stop.
    ProgressSeen.push_back(percent * steps / 100);
    *error = ++ProgressCalls >= StopAfter ? -1 : 0;
}

TEST(ImgConvertFile, ReportsProgressAndStopsWhenAsked) {
    Scratch s;
    // Rows big enough that the conversion goes in several batches.
    const Bytes pixels = cardgen::DrawPicture(2000, 200, 1, 3);
    ImgFileDescriptor in = Descriptor(s.File("in.crw", cardgen::MakeRaw(pixels, 2000, 200, 3, 0, 0, Properties())));
    ImgFileDescriptor out = Descriptor(s.Out("out"), 6000);
    ProgressCalls = 0;
    // High enough not to be reached, so the first run goes through to the last step.
    StopAfter = 1000;
    ProgressSeen.clear();
    ASSERT_EQ(ImgConvertFile(&in, &out, 21, CountingProgress), 0);
    ASSERT_GT(ProgressSeen.size(), 2u);
    EXPECT_EQ(ProgressSeen.back(), 21);
    // Steps may repeat but must not go back, or the bar would shrink.
    for (size_t i = 1; i < ProgressSeen.size(); ++i) EXPECT_GE(ProgressSeen[i], ProgressSeen[i - 1]);

    ProgressCalls = 0;
    StopAfter = 1;
    EXPECT_EQ(ImgConvertFile(&in, &out, 21, CountingProgress), IMGERR_STOPPED);
    // One call proves that the conversion ends at the first refusal, and the status stays readable
    // afterwards.
    EXPECT_EQ(ProgressCalls, 1);
    EXPECT_EQ(ImgLibLastStatus(), IMGERR_STOPPED);
}

// A raw header's field changed; what the library answers.
struct HostileCase {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
    int16_t status;
};

void Store16(Bytes& file, size_t at, uint32_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(ImgReadInfo, RefusesHostileRawHeaders) {
    const Bytes pixels = cardgen::DrawPicture(10, 4, 1, 3);
    const Bytes good = cardgen::MakeRaw(pixels, 10, 4, 3, 0, 0, Properties());  // row 32, pixels 128
    // The unchanged header has rows of 10 * 3 = 30 bytes padded to 32, so 4 rows make 128. A
    // height of 5 needs 160 bytes, more than the file has; a row length of 30 covers the pixels
    // but not the padding, 36 has too much; and 127 pixel bytes contradict 32 * 4.
    const HostileCase cases[] = {
        {"magic", 0, {'C', 'R', 'X'}, IMGERR_FORMAT},
        {"version", 4, {2, 0}, IMGERR_FORMAT},
        {"header shorter than its fixed part", 6, {111, 0}, IMGERR_FORMAT},
        {"header past the file", 6, {0xFF, 0xFF}, IMGERR_READ},
        {"zero width", 8, {0, 0}, IMGERR_SIZE},
        {"zero height", 10, {0, 0}, IMGERR_SIZE},
        {"rows past the file", 10, {5, 0}, IMGERR_FORMAT},
        {"two samples", 12, {2, 0}, IMGERR_FORMAT},
        {"row length short of the pixels", 14, {30, 0}, IMGERR_FORMAT},
        {"row length longer than the padding", 14, {36, 0}, IMGERR_FORMAT},
        {"pixel bytes that disagree", 20, {127, 0, 0, 0}, IMGERR_FORMAT},
        {"huge picture that overflows", 8, {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0xFC, 0xFF, 0, 0, 0, 0, 4, 0, 0xFD, 0xFF},
         IMGERR_FORMAT},
    };
    Scratch s;
    for (const HostileCase& c : cases) {
        Bytes file = good;
        // Overwrites just the bytes of the case in a fresh copy, so the rest of the header stays
        // valid.
        memcpy(file.data() + c.at, c.bytes.data(), c.bytes.size());
        ImgFileDescriptor in = Descriptor(s.File("in.crw", file));
        ImgInfo info{};
        EXPECT_EQ(ImgReadInfo(&in, &info), c.status) << c.name;
        ImgFileDescriptor out = Descriptor(s.Out("out"), 32);
        EXPECT_EQ(ImgConvertFile(&in, &out, 21, nullptr), c.status) << c.name;
        // Nothing is written for a refused picture.
        EXPECT_EQ(testfiles::Read(s.dir + "/out"), (Bytes{'o', 'l', 'd'})) << c.name;
    }
    // A file cut inside its rows or its header.
    for (size_t cut : {good.size() - 1, size_t{111}, size_t{3}, size_t{0}}) {
        // Cuts one byte off the last row, then leaves 111, 3 and 0 bytes of the file. The status
        // may differ, so any failure will do.
        ImgFileDescriptor in = Descriptor(s.File("in.crw", Bytes(good.begin(), good.begin() + static_cast<long>(cut))));
        ImgInfo info{};
        EXPECT_NE(ImgReadInfo(&in, &info), 0) << cut;
    }
    // A raw picture whose rows fit the file, and an output row too short for them.
    ImgFileDescriptor in = Descriptor(s.File("in.crw", good));
    // 29 bytes is one less than the 30 of a row's pixels.
    ImgFileDescriptor out = Descriptor(s.Out("out"), 29);
    EXPECT_EQ(ImgConvertFile(&in, &out, 21, nullptr), IMGERR_SIZE);
    // The largest size the library converts: 16384 x 16384 colour is more.
    Bytes big = good;
    Store16(big, 8, 16384);
    Store16(big, 10, 16384);
    Store16(big, 14, 0);  // 49152 does not fit the 16-bit row length field
    ImgInfo info{};
    EXPECT_NE(ParseCrwHeader(big.data(), static_cast<uint32_t>(big.size()), 0xFFFFFFFF, &info), 0);
}

TEST(ImgReadInfo, RefusesMissingFilesAndJpegsWithoutAFrame) {
    Scratch s;
    const std::string none = s.dir + "/none";
    ImgFileDescriptor missing = Descriptor(none);
    ImgInfo info{};
    EXPECT_EQ(ImgReadInfo(&missing, &info), IMGERR_OPEN);
    // A start marker and the head of an APP0 segment that announces 16 bytes but breaks off after
    // its first letter, so the file ends before a frame header.
    ImgFileDescriptor jpeg = Descriptor(s.File("cut.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J'}));
    EXPECT_EQ(ImgReadInfo(&jpeg, &info), IMGERR_FORMAT);
    ImgFileDescriptor empty = Descriptor(s.File("empty", Bytes{}));
    EXPECT_NE(ImgReadInfo(&empty, &info), 0);
    // A JPEG is not converted by ImgConvertFile.
    ImgFileDescriptor picture = Descriptor(s.File(
        "p.jpg", cardgen::EncodeJpeg(cardgen::DrawPicture(8, 8, 1, 3), 8, 8, 3, cardgen::JpegOptions{})));
    ImgFileDescriptor out = Descriptor(s.Out("out"), 24);
    EXPECT_EQ(ImgConvertFile(&picture, &out, 21, nullptr), IMGERR_FORMAT);
}

// Follows the calls in their required order: begin, put one row for each line of the height, end.
// Rows put before begin are refused, and a failure along the way is kept and answered again by the
// end call.
TEST(ImgRows, WriteTheRowsHandedAndRefuseWhatDoesNotBelong) {
    Scratch s;
    ImgInfo info{};
    info.width = 5;
    info.height = 2;
    info.colourType = 1;
    ImgFileDescriptor out = Descriptor(s.Out("out"), 16);
    const uint8_t row1[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    const uint8_t row2[16] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0};
    EXPECT_EQ(ImgPutColourRow(row1, row1), IMGERR_STATE) << "no output started";
    ASSERT_EQ(ImgBeginColourRows(&info, &out), 0);
    EXPECT_EQ(ImgPutColourRow(row1, row1), 0);
    // The written row is the second argument: this call adds row2 although row1 comes first.
    EXPECT_EQ(ImgPutColourRow(row1, row2), 0);
    EXPECT_EQ(ImgPutColourRow(row2, row2), IMGERR_SIZE) << "a row past the height";
    EXPECT_NE(ImgEndColourRows(), 0) << "the extra row is a failure of the whole output";
    Bytes expected(row1, row1 + 16);
    expected.insert(expected.end(), row2, row2 + 16);
    EXPECT_EQ(testfiles::Read(s.dir + "/out"), expected);

    // Fewer rows than the height: the output is incomplete.
    ASSERT_EQ(ImgBeginColourRows(&info, &out), 0);
    EXPECT_EQ(ImgPutColourRow(row1, row1), 0);
    EXPECT_NE(ImgEndColourRows(), 0);

    // Output rows shorter than the pixels are refused at the start.
    ImgFileDescriptor narrow = Descriptor(s.Out("narrow"), 14);
    EXPECT_EQ(ImgBeginColourRows(&info, &narrow), IMGERR_SIZE);
    // A refused begin leaves no output open, so the end call has nothing to finish.
    EXPECT_EQ(ImgEndColourRows(), IMGERR_STATE);

    // Grey rows stop when the progress callback says so.
    info.colourType = 0;
    ImgFileDescriptor grey = Descriptor(s.Out("grey"), 8);
    ProgressCalls = 0;
    StopAfter = 1;
    ASSERT_EQ(ImgBeginGreyRows(&info, &grey, 21, CountingProgress), 0);
    // The first row already reaches StopAfter, so the put fails and the end call passes the stop
    // on as IMGERR_STOPPED.
    EXPECT_NE(ImgPutGreyRow(row1), 0);
    EXPECT_EQ(ImgEndGreyRows(), IMGERR_STOPPED);
}

// The nine records' fields, read at their offsets as the source reads them.
struct Fields {
    float flash, exposure, quality;
    int colourByte, macro;
    std::string mode, owner, model;
};
Fields FieldsOf(const ImgPropertyRecord* records) {
    Fields f{};
    // Floats and 16-bit values are copied out because their offsets, such as 3179, are not aligned
    // for direct access. Texts end at their first zero byte, so an unterminated field would be
    // read past its end.
    memcpy(&f.flash, records[2].bytes + 22, 4);
    memcpy(&f.exposure, records[2].bytes + 30, 4);
    f.mode = reinterpret_cast<const char*>(records[3].bytes + 36);
    memcpy(&f.quality, records[3].bytes + 3179, 4);
    f.colourByte = records[3].bytes[3207];
    uint16_t macro = 0;
    memcpy(&macro, records[3].bytes + 3233, 2);
    f.macro = macro;
    f.owner = reinterpret_cast<const char*>(records[6].bytes + 0);
    f.model = reinterpret_cast<const char*>(records[6].bytes + 66);
    return f;
}

TEST(ImgReadProperties, FillsTheRecordsFromRawJpegAndTiffFiles) {
    const cardgen::PictureProperties p = Properties();
    const Bytes pixels = cardgen::DrawPicture(16, 12, 2, 3);
    // The second set turns the flags round and changes the numbers, so a reader that answered
    // fixed values would fail one of the two.
    cardgen::PictureProperties grey = p;
    grey.colour = false;
    grey.flash = false;
    grey.macro = false;
    grey.exposureThirds = 3;
    grey.quality = 1;
    struct Case {
        const char* name;
        int16_t kind;
        Bytes file;
        const cardgen::PictureProperties* expected;
    };
    const Bytes jpeg = cardgen::EncodeJpeg(pixels, 16, 12, 3, cardgen::JpegOptions{});
    const Case cases[] = {
        {"raw", IMG_KIND_PICTURE, cardgen::MakeRaw(pixels, 16, 12, 3, 0, 0, p), &p},
        {"raw grey", IMG_KIND_PICTURE, cardgen::MakeRaw(cardgen::DrawPicture(16, 12, 2, 1), 16, 12, 1, 0, 0, grey),
         &grey},
        {"JPEG little-endian block", IMG_KIND_JPEG,
         cardgen::InsertAfterJfif(jpeg, cardgen::MakePropertiesHeapSegment("Arden", p, false)), &p},
        {"JPEG big-endian block", IMG_KIND_JPEG,
         cardgen::InsertAfterJfif(jpeg, cardgen::MakePropertiesHeapSegment("Arden", grey, true)), &grey},
        {"TIFF little-endian", IMG_KIND_THUMBNAIL, cardgen::MakePropertiesTiff(pixels, 16, 12, 3, false, false, p), &p},
        {"TIFF big-endian", IMG_KIND_THUMBNAIL, cardgen::MakePropertiesTiff(pixels, 16, 12, 3, true, true, grey),
         &grey},
    };
    Scratch s;
    for (const Case& c : cases) {
        ImgFileDescriptor file = Descriptor(s.File("f", c.file));
        ImgPropertyRecord records[kImgPropertyRecordCount];
        // Filled with a nonzero byte so that places the call fails to clear stand out; the checks
        // on record 0 and on the last byte of record 8 rely on it.
        memset(records, 0xAB, sizeof records);
        ASSERT_EQ(ImgReadProperties(&file, c.kind, records), 0) << c.name;
        const Fields f = FieldsOf(records);
        EXPECT_EQ(f.flash, c.expected->flash ? 1.0f : 0.0f) << c.name;
        // Given in thirds and read as a float, compared with a tolerance because a third has no
        // exact binary form.
        EXPECT_FLOAT_EQ(f.exposure, c.expected->exposureThirds / 3.0f) << c.name;
        EXPECT_EQ(f.quality, static_cast<float>(c.expected->quality)) << c.name;
        EXPECT_EQ(f.colourByte & 1, c.expected->colour ? 1 : 0) << c.name;
        EXPECT_EQ(f.macro, c.expected->macro ? 1 : 0) << c.name;
        EXPECT_EQ(f.mode, c.expected->mode) << c.name;
        EXPECT_EQ(f.owner, c.expected->owner) << c.name;
        EXPECT_EQ(f.model, c.expected->model) << c.name;
        // The accessors read the same places.
        EXPECT_STREQ(ImgRecordModel(records), c.expected->model.c_str());
        EXPECT_EQ(ImgRecordMacro(records), c.expected->macro ? 1 : 0);
        // Everything else is cleared.
        EXPECT_EQ(records[0].bytes[0], 0);
        EXPECT_EQ(records[8].bytes[kImgPropertyRecordSize - 1], 0);
    }
}

// A failing call must still clear the records, or a caller would show the texts left from an
// earlier picture. The unknown-kind case uses a good raw file, so it fails by its kind alone.
TEST(ImgReadProperties, AnswersFailureAndClearedRecordsForFilesWithoutProperties) {
    const Bytes pixels = cardgen::DrawPicture(16, 12, 2, 3);
    struct Case {
        const char* name;
        int16_t kind;
        Bytes file;
    } cases[] = {
        {"JPEG without a block", IMG_KIND_JPEG, cardgen::EncodeJpeg(pixels, 16, 12, 3, cardgen::JpegOptions{})},
        {"plain TIFF", IMG_KIND_THUMBNAIL, cardgen::MakeTiff(pixels, 16, 12, 3, false, false)},
        {"JPEG read as raw", IMG_KIND_PICTURE, cardgen::EncodeJpeg(pixels, 16, 12, 3, cardgen::JpegOptions{})},
        {"empty", IMG_KIND_THUMBNAIL, Bytes{}},
        {"unknown kind", 3, cardgen::MakeRaw(pixels, 16, 12, 3, 0, 0, Properties())},
    };
    Scratch s;
    for (const Case& c : cases) {
        ImgFileDescriptor file = Descriptor(s.File("f", c.file));
        ImgPropertyRecord records[kImgPropertyRecordCount];
        memset(records, 0xAB, sizeof records);
        EXPECT_NE(ImgReadProperties(&file, c.kind, records), 0) << c.name;
        const Fields f = FieldsOf(records);
        EXPECT_EQ(f.model, "") << c.name;
        EXPECT_EQ(f.quality, 0.0f) << c.name;
    }
}

TEST(ImgReadProperties, KeepsTextsInsideTheirFieldsAndTheFile) {
    cardgen::PictureProperties p = Properties();
    p.model = std::string(200, 'M');
    p.owner = std::string(300, 'O');
    p.mode = std::string(100, 'P');
    const Bytes pixels = cardgen::DrawPicture(16, 12, 2, 3);
    Bytes tiff = cardgen::MakePropertiesTiff(pixels, 16, 12, 3, false, false, p);
    Scratch s;
    ImgFileDescriptor file = Descriptor(s.File("f", tiff));
    ImgPropertyRecord records[kImgPropertyRecordCount];
    ASSERT_EQ(ImgReadProperties(&file, IMG_KIND_THUMBNAIL, records), 0);
    // The field keeps one byte for the terminator, so the 200 letters are cut to kImgModelSize -
    // 1.
    EXPECT_EQ(std::string(ImgRecordModel(records)), std::string(kImgModelSize - 1, 'M'));
    EXPECT_EQ(std::string(ImgRecordOwner(records)), std::string(kImgOwnerSize - 1, 'O'));
    EXPECT_EQ(std::string(ImgRecordMode(records)), std::string(kImgModeSize - 1, 'P'));

    // An entry whose text runs past the end of the file is passed over.
    ImgProperties properties{};
    const Bytes cut(tiff.begin(), tiff.end() - 1);
    Bytes broken = tiff;
    // The Model entry (the sixth) points past the file.
    const uint32_t directory = broken[4] | (broken[5] << 8) | (broken[6] << 16) | (broken[7] << 24);
    // Steps over the 2-byte entry count and five entries of 12 bytes each to reach the sixth.
    const size_t entry = directory + 2 + 5 * 12;
    // 272 is TIFF's tag for Model; the check stops the test if the generator changes the order of
    // its entries.
    ASSERT_EQ(broken[entry] | (broken[entry + 1] << 8), 272);
    // Bytes 8 to 11 of an entry hold the offset of a text too long to fit in them. Three bytes of
    // 0xFF make it at least 16777215, far beyond this small file.
    broken[entry + 8] = broken[entry + 9] = broken[entry + 10] = 0xFF;
    // One bad entry must not spoil the rest: the call succeeds, the model stays empty, and the
    // owner is still read.
    ASSERT_TRUE(ReadTiffProperties(broken.data(), static_cast<uint32_t>(broken.size()), &properties));
    EXPECT_STREQ(properties.model, "");
    EXPECT_EQ(std::string(properties.owner), std::string(kImgOwnerSize - 1, 'O'));
}

}  // namespace
