// The library route over generated pictures: the staged image, the rows handed to the library, a
// stop during the row loop, and pictures the route must not stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "acquire.h"
#include "camera_ui.h"
#include "files.h"
#include "cardgen.h"
#include "decode.h"
#include "jpeg_codec.h"
#include "image_library.h"
#include "library_files.h"
#include "library_route.h"
#include "test_files.h"

namespace {

using cardgen::Bytes;
using testfiles::InfoHeaderOf;
using testfiles::PixelAt;

// The tests convert generated raw and JPEG pictures through the library route and check the staged
// 24-bit bitmap, the rows passed to the library and the state left behind. A test builds a `Route`
// with working files in a temporary folder; `Run` writes the picture to "SRC", passes the same
// bytes in memory, and `Staged` reads the result back from "DST". Expected pixels come from the
// drawing, from a separate decode of the same JPEG, or from the picture reduced to thumbnail size.
// The callbacks are plain function pointers, so what they record lives in globals that are reset
// or preset before use.
struct Route {
    std::string dir = testfiles::TempDir();
    std::string src = testfiles::Existing(dir, "SRC");
    std::string tmp = testfiles::Existing(dir, "TMP");
    std::string dst = testfiles::Existing(dir, "DST");
    // Members are initialised in declaration order, so this one must stay below the three paths
    // whose `c_str()` it takes. The flags and null pointers are defaults that single tests replace
    // before `Run`.
    LibraryRoute route{src.c_str(), tmp.c_str(), dst.c_str(), false, false, nullptr, nullptr, nullptr};

    // Returns the route's result, which the tests expect to be 0 for a staged picture and -1 for a
    // refused or stopped one. The index 3 is what the companion callbacks must receive later.
    int16_t Run(const Bytes& picture) {
        testfiles::Write(src, picture);
        return RunLibraryConversion(3, picture.data(), static_cast<uint32_t>(picture.size()), route);
    }
    Bytes Staged() const { return testfiles::Read(dst); }
};

cardgen::PictureProperties Properties(bool colour) {
    return cardgen::SecondGalleryProperties(55, "Snapwell S2", colour);
}

// One density serves both axes; 0 gives the file that the tests treat as having no resolution.
Bytes Jpeg(const Bytes& pixels, int width, int height, int components, int dpi) {
    cardgen::JpegOptions options;
    options.xDensity = options.yDensity = dpi;
    return cardgen::EncodeJpeg(pixels, width, height, components, options);
}

// The pixels of a staged image equal the drawn ones: grey as equal red, green and blue.
void ExpectStagedPixels(const Bytes& bmp, const Bytes& pixels, int width, int height, int components,
                        const char* name) {
    // The 14-byte file header and the 40-byte info header must be there before they are read. A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_GE(bmp.size(), 54u) << name;
    const BmpInfoHeader info = InfoHeaderOf(bmp);
    ASSERT_EQ(info.biWidth, width) << name;
    ASSERT_EQ(info.biHeight, height) << name;
    ASSERT_EQ(info.biBitCount, 24) << name;
    // Rows are padded to a multiple of four bytes: 161 pixels take 483 bytes and a stride of 484.
    const uint32_t stride = static_cast<uint32_t>(BmpStride(24, width));
    ASSERT_EQ(info.biSizeImage, stride * height) << name;
    ASSERT_EQ(bmp.size(), 54u + info.biSizeImage) << name;
    // Mismatches are counted and reported once, so that a wrong image does not print a failure for
    // each pixel.
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = PixelAt(bmp, x, y);
            const uint8_t* want = pixels.data() + (static_cast<size_t>(y) * width + x) * components;
            // With one component all three indexes fall back to 0, so the single grey value is
            // expected in red, green and blue.
            const uint8_t r = want[0], g = want[components == 3 ? 1 : 0], b = want[components == 3 ? 2 : 0];
            if (p[0] != b || p[1] != g || p[2] != r) ++wrong;
        }
        // The bytes that fill a row up to its stride are 0.
        for (uint32_t pad = 3 * width; pad < stride; ++pad)
            if (bmp[54 + static_cast<size_t>(height - 1 - y) * stride + pad] != 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << name;
}

// The raw widths cover the possible paddings: 161 and 1 need one filler byte, 2 needs two and 163
// needs three. The JPEG of width 64 needs none, as its 192 bytes are already a multiple of four.
TEST(LibraryRoute, StagesEachKindOfPictureAsTheGeneratorDrewIt) {
    struct Case {
        const char* name;
        bool raw;
        int width, height, components, dpi;
    } cases[] = {
        {"raw colour, 300 dpi", true, 161, 120, 3, 300},
        {"raw grey, no resolution", true, 163, 31, 1, 0},
        {"raw colour, one pixel wide", true, 1, 5, 3, 72},
        {"raw grey, width 2", true, 2, 3, 1, 50},
        {"JPEG colour, odd width", false, 161, 40, 3, 72},
        {"JPEG grey, odd width", false, 163, 40, 1, 96},
        {"JPEG colour, no density", false, 64, 16, 3, 0},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps an image staged by an earlier case from passing for
        // this one.
        Route r;
        const Bytes pixels = cardgen::DrawPicture(c.width, c.height, 9, c.components);
        const Bytes picture = c.raw ? cardgen::MakeRaw(pixels, c.width, c.height, c.components, c.dpi, c.dpi,
                                                       Properties(c.components == 3))
                                    : Jpeg(pixels, c.width, c.height, c.components, c.dpi);
        ASSERT_EQ(r.Run(picture), 0) << c.name;
        const Bytes bmp = r.Staged();
        // The working files stay: "TMP" is there again, empty, for the next use.
        FILE* tmp = fopen(r.tmp.c_str(), "rb");
        EXPECT_NE(tmp, nullptr) << c.name;
        if (tmp != nullptr) fclose(tmp);
        EXPECT_TRUE(testfiles::Read(r.tmp).empty()) << c.name;
        if (c.raw) {
            ExpectStagedPixels(bmp, pixels, c.width, c.height, c.components, c.name);
        } else {
            // A JPEG's pixels are what the direct route decodes from it.
            const std::string direct = testfiles::Existing(r.dir, "DIRECT");
            ASSERT_EQ(DecodePictureToBmp(picture.data(), static_cast<uint32_t>(picture.size()), direct.c_str(), 0), 0);
            const Bytes expected = testfiles::Read(direct);
            // The sizes must agree first, because `std::equal` with three iterators does not check
            // where the second range ends.
            ASSERT_EQ(bmp.size(), expected.size()) << c.name;
            // Only the pixel data after the 54 header bytes is compared here; the header fields
            // are checked on their own below.
            EXPECT_TRUE(std::equal(bmp.begin() + 54, bmp.end(), expected.begin() + 54)) << c.name;
        }
        const BmpInfoHeader info = InfoHeaderOf(bmp);
        // The header field carries dots per inch unconverted despite its name: 300 dpi is expected
        // as 300. A picture without a resolution gets all bits set.
        const uint32_t resolution = c.dpi == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(c.dpi);
        EXPECT_EQ(info.biXPelsPerMeter, resolution) << c.name;
        EXPECT_EQ(info.biYPelsPerMeter, resolution) << c.name;
        const BmpFileHeader file = testfiles::FileHeaderOf(bmp);
        // EXPECT_EQ takes its arguments by reference, and in the 14-byte header `bfSize` lies at
        // offset 2 and `bfOffBits` at 10, neither aligned for 32 bits. Local copies avoid such
        // references.
        const uint32_t type = file.bfType, offset = file.bfOffBits, size = file.bfSize, image = info.biSizeImage;
        EXPECT_EQ(type, 0x4D42u);
        EXPECT_EQ(offset, 54u);
        EXPECT_EQ(size, 54u + image);
    }
}

// The row calls, watched.
std::vector<Bytes> Previous, Current;
// Clearing at the start of a picture means the two lists hold the rows of the latest picture only.
// The real library call follows, so the conversion still takes place.
int16_t WatchBeginColour(const ImgInfo* info, ImgFileDescriptor* output) {
    Previous.clear();
    Current.clear();
    return ImgBeginColourRows(info, output);
}
// Copies both rows at the time of the call, so later reuse of the buffers cannot change the
// record. The length is fixed at 15 bytes, so these calls fit only pictures five pixels wide.
int16_t WatchPutColour(const uint8_t* previous, const uint8_t* current) {
    Previous.emplace_back(previous, previous + 3 * 5);
    Current.emplace_back(current, current + 3 * 5);
    return ImgPutColourRow(previous, current);
}
// Only the beginning and the rows of colour pictures are watched; the other entries go straight to
// the library.
const LibraryRowCalls kWatchedRows = {ImgBeginGreyRows, ImgPutGreyRow,  ImgEndGreyRows,
                                      WatchBeginColour, WatchPutColour, ImgEndColourRows};

TEST(LibraryRoute, HandsColourRowsAsPairsTopRowTwiceFirstInRedGreenBlue) {
    Route r;
    r.route.rows = &kWatchedRows;
    // Five pixels wide; every row a flat colour of its own so that the rows can be told apart.
    const int width = 5, height = 4;
    Bytes pixels(width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The rows run from (250, 0, 3) at the top to (247, 30, 3) at the bottom. Red stays
            // far above blue, so a swapped channel order shows even after the losses of JPEG.
            uint8_t* p = &pixels[(y * width + x) * 3];
            p[0] = static_cast<uint8_t>(250 - y);  // red
            p[1] = static_cast<uint8_t>(10 * y);   // green
            p[2] = 3;                              // blue
        }
    const Bytes jpeg = Jpeg(pixels, width, height, 3, 72);
    ASSERT_EQ(r.Run(jpeg), 0);
    // One call for each row and no more; the count also guards the indexing of both lists below.
    ASSERT_EQ(Current.size(), 4u);
    // Each current row is the decoded row k from the top, turned into red, green, blue.
    JpegHandle decoder = JpegOpen(jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    ASSERT_NE(decoder, nullptr);
    uint32_t blockSize = 0;
    // JPEG is lossy, so the rows are compared with a second decode of the same bytes and not with
    // the drawn pixels.
    const uint8_t* block = JpegDecode(decoder, &blockSize, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    const size_t stride = static_cast<size_t>(BmpStride(24, width));
    for (int k = 0; k < height; ++k) {
        // The block holds a 40-byte header and then bottom-up rows. With a stride of 16, the top
        // row (k = 0) starts at 40 + 3 * 16 = 88.
        const uint8_t* decoded = block + 40 + (height - 1 - k) * stride;
        for (int x = 0; x < width; ++x) {
            // The decoded pixel is blue, green, red, so offset 2 there must match offset 0 in the
            // row handed over.
            EXPECT_EQ(Current[k][3 * x], decoded[3 * x + 2]) << k;
            EXPECT_EQ(Current[k][3 * x + 1], decoded[3 * x + 1]) << k;
            EXPECT_EQ(Current[k][3 * x + 2], decoded[3 * x]) << k;
        }
    }
    JpegClose(decoder);
    EXPECT_GT(Current[0][0], Current[0][2]) << "red first";
    EXPECT_EQ(Previous[0], Current[0]) << "the first call gets the top row twice";
    for (int k = 1; k < height; ++k) EXPECT_EQ(Previous[k], Current[k - 1]) << k;
}

int ShowCalls = 0;
// 0 means no stop: `CountShow` increments before it compares, so the first count it sees is 1.
int StopAtShow = 0;
bool Stopped = false;
void CountShow(int16_t) {
    // Once set, the flag stays set until the next `Hooks` clears it, so later polls keep reporting
    // the stop.
    if (++ShowCalls == StopAtShow) Stopped = true;
}
bool StillRunning() { return !Stopped; }

// Installs the progress and stop callbacks for one scope. The counters are reset before the
// callbacks go in, and the destructor removes them even when an ASSERT leaves the test early, so
// no later test runs with them.
struct Hooks {
    Hooks(int stopAt) {
        ShowCalls = 0;
        StopAtShow = stopAt;
        Stopped = false;
        CameraUi.showProgress = CountShow;
        CameraUi.operationRunning = StillRunning;
    }
    ~Hooks() {
        CameraUi.showProgress = nullptr;
        CameraUi.operationRunning = nullptr;
    }
};

TEST(LibraryRoute, AStopDuringTheRowsStagesNothing) {
    const Bytes colour = cardgen::DrawPicture(40, 30, 4, 3);
    const Bytes grey = cardgen::DrawPicture(40, 30, 4, 1);
    // Raw rows go out in batches: enough of them for several progress calls.
    const Bytes wide = cardgen::DrawPicture(3000, 100, 4, 3);
    const struct {
        const char* name;
        Bytes picture;
    } cases[] = {
        {"JPEG colour", Jpeg(colour, 40, 30, 3, 72)},
        {"JPEG grey", Jpeg(grey, 40, 30, 1, 72)},
        {"raw colour", cardgen::MakeRaw(wide, 3000, 100, 3, 0, 0, Properties(true))},
    };
    for (const auto& c : cases) {
        Route r;
        // Built anew for each case, as the stop flag of the case before would otherwise end this
        // one at once.
        Hooks hooks(2);
        EXPECT_EQ(r.Run(c.picture), -1) << c.name;
        EXPECT_EQ(r.Staged(), (Bytes{'o', 'l', 'd'})) << c.name << ": the staged image is left as it was";
        // At least two, since the route may draw progress again after the stop was requested.
        EXPECT_GE(ShowCalls, 2) << c.name;
    }
    // Without a stop the progress runs to the end: 21 steps drawn.
    Route r;
    Hooks hooks(0);
    // Must come after `Hooks`, whose constructor would overwrite it. `ShowCalls` now holds the
    // last step number and not a count.
    CameraUi.showProgress = [](int16_t step) { ShowCalls = step; };
    ASSERT_EQ(r.Run(Jpeg(colour, 40, 30, 3, 72)), 0);
    EXPECT_EQ(ShowCalls, 21);
}

TEST(LibraryRoute, APictureTheLibraryCannotConvertIsNotStagedFromStaleRows) {
    const Bytes pixels = cardgen::DrawPicture(20, 10, 4, 3);
    Bytes raw = cardgen::MakeRaw(pixels, 20, 10, 3, 0, 0, Properties(true));
    Bytes badRowLength = raw;
    badRowLength[14] = 61;  // rows of 61 bytes do not match 20 colour pixels
    // One byte short is enough to make the last row run past the end.
    Bytes cut(raw.begin(), raw.end() - 1);
    Bytes jpeg = Jpeg(pixels, 20, 10, 3, 72);
    Bytes brokenJpeg = jpeg;
    // The scan data ruined after a sound frame header: ImgReadInfo reads it, the decoder fails.
    brokenJpeg.resize(brokenJpeg.size() * 2 / 3);
    const struct {
        const char* name;
        Bytes picture;
    } cases[] = {
        {"row length that does not match the pixels", badRowLength},
        {"rows running past the file", cut},
        {"JPEG that does not decode", brokenJpeg},
        {"neither raw nor JPEG", Bytes(200, 0x11)},
    };
    for (const auto& c : cases) {
        Route r;
        // The "TMP" file still holds a good picture's rows of the same size from before.
        ASSERT_EQ(r.Run(raw), 0);
        const Bytes before = r.Staged();
        // A known marker replaces the good image; otherwise a refused picture that staged the old
        // rows again would look the same as an untouched file.
        testfiles::Write(r.dst, Bytes{'o', 'l', 'd'});
        EXPECT_EQ(r.Run(c.picture), -1) << c.name;
        EXPECT_EQ(r.Staged(), (Bytes{'o', 'l', 'd'})) << c.name;
        // And the next picture still comes.
        EXPECT_EQ(r.Run(raw), 0) << c.name;
        // Equality with the first result shows that the refused picture left nothing behind that
        // alters the next conversion.
        EXPECT_EQ(r.Staged(), before) << c.name;
    }
}

// -1 stands for a callback that was not called; a real call stores the picture's index.
int CompletedFor = -1;
int SoundFor = -1;
TEST(LibraryRoute, KeepsTheNineRecordsForTheCompanionAndRestoresProgressShown) {
    Route r;
    r.route.companion = true;
    r.route.hasSound = true;
    r.route.loadSoundMemos = [](int16_t index) { SoundFor = index; };
    r.route.completeProperties = [](int16_t index) { CompletedFor = index; };
    const cardgen::PictureProperties p = Properties(true);
    // The flag is true for this run and false for the next, so the checks tell restoring the
    // earlier value from setting a fixed one.
    ProgressShown = true;
    ASSERT_EQ(r.Run(cardgen::MakeRaw(cardgen::DrawPicture(8, 8, 1, 3), 8, 8, 3, 0, 0, p)), 0);
    EXPECT_TRUE(ProgressShown);
    EXPECT_EQ(CompletedFor, 3);
    EXPECT_EQ(SoundFor, 3);
    EXPECT_EQ(PicturePropertiesStatus, 0);
    EXPECT_STREQ(ImgRecordOwner(PictureProperties), "Card Owner");
    EXPECT_STREQ(ImgRecordModel(PictureProperties), "Snapwell S2");
    EXPECT_STREQ(ImgRecordMode(PictureProperties), p.mode.c_str());
    EXPECT_EQ(ImgRecordQuality(PictureProperties), static_cast<float>(p.quality));

    // A JPEG picture's records come from its heap block.
    cardgen::PictureProperties q = cardgen::SecondGalleryProperties(61, "Snapwell S2", true);
    const Bytes jpeg = cardgen::InsertAfterJfif(Jpeg(cardgen::DrawPicture(8, 8, 1, 3), 8, 8, 3, 72),
                                                cardgen::MakePropertiesHeapSegment("Arden", q, true));
    ProgressShown = false;
    ASSERT_EQ(r.Run(jpeg), 0);
    EXPECT_FALSE(ProgressShown);
    EXPECT_STREQ(ImgRecordMode(PictureProperties), q.mode.c_str());
    // The generator keeps exposure in thirds, so 2 would be 0.6667, which binary floats cannot
    // hold exactly; hence the comparison with a small tolerance.
    EXPECT_FLOAT_EQ(ImgRecordExposure(PictureProperties), q.exposureThirds / 3.0f);
}

TEST(LibraryRoute, TheSecondGallerysFilesAreReadAsTheyWereWritten) {
    const std::string root = testfiles::TempDir();
    ASSERT_TRUE(cardgen::WriteSecondGallery(root, 10, 1, "Snapwell S2"));
    const std::string folder = root + "/SNAPWEL/CTG_0001/";
    const struct {
        const char* name;
        // 1 is expected for the colour pictures and 0 for the grey ones, whether they are raw or
        // JPEG.
        int colourType;
        bool compressed;
    } pictures[] = {{"AUT_0051.JPG", 1, true}, {"AUT_0052.JPG", 0, true}, {"IMG_0055.CRW", 1, false},
                    {"IMG_0060.CRW", 0, false}};
    for (const auto& p : pictures) {
        Route r;
        const Bytes file = testfiles::Read(folder + p.name);
        ASSERT_FALSE(file.empty()) << p.name;
        ASSERT_EQ(r.Run(file), 0) << p.name;
        ImgFileDescriptor in;
        // "SRC" still holds the bytes that `Run` wrote, so the library's reading of the header is
        // checked on the very file just converted.
        PointDescriptor(&in, r.src.c_str(), 0);
        ImgInfo info{};
        ASSERT_EQ(ImgReadInfo(&in, &info), 0);
        EXPECT_EQ(info.colourType, p.colourType) << p.name;
        EXPECT_EQ(info.compressed != 0, p.compressed) << p.name;
    }
    // Each thumbnail names the model.
    char model[64] = {};
    EXPECT_TRUE(ReadThumbnailModel((folder + "THM_0051.TIF").c_str(), model, sizeof model));
    EXPECT_STREQ(model, "Snapwell S2");
}

// The generated card's thumbnails stand for their pictures: what the window shows of each
// thumbnail (its TIFF read as the gallery reads it) is the staged picture reduced, grey for grey.
TEST(LibraryRoute, TheGeneratedThumbnailsShowTheirPictures) {
    const std::string root = testfiles::TempDir();
    ASSERT_TRUE(cardgen::WriteSecondGallery(root, 12, 1, "Snapwell S2", true));
    const std::string folder = root + "/SNAPWEL/CTG_0001/";
    const struct {
        const char* picture;
        const char* thumbnail;
        bool grey;
    } cases[] = {{"AUT_0051.JPG", "THM_0051.TIF", false}, {"AUT_0052.JPG", "THM_0052.TIF", true},
                 {"IMG_0055.CRW", "THM_0055.TIF", false}, {"AUT_0057.JPG", "THM_0057.TIF", true},
                 {"IMG_0060.CRW", "THM_0060.TIF", true},  {"AUT_0061.JPG", "THM_0061.TIF", false}};
    for (const auto& c : cases) {
        Route r;
        ASSERT_EQ(r.Run(testfiles::Read(folder + c.picture)), 0) << c.picture;
        const Bytes picture = r.Staged();
        const Bytes tiff = testfiles::Read(folder + c.thumbnail);
        ASSERT_FALSE(tiff.empty()) << c.thumbnail;
        // The thumbnail is decoded into a file of its own, leaving the staged picture in "DST"
        // alone.
        const std::string shown = testfiles::Existing(r.dir, "THU");
        ASSERT_EQ(DecodePictureToBmp(tiff.data(), static_cast<uint32_t>(tiff.size()), shown.c_str(), 1), 0);
        const Bytes thumb = testfiles::Read(shown);
        const int pw = InfoHeaderOf(picture).biWidth, ph = InfoHeaderOf(picture).biHeight;
        const int tw = InfoHeaderOf(thumb).biWidth, th = InfoHeaderOf(thumb).biHeight;
        ASSERT_EQ(tw, 80) << c.thumbnail;
        ASSERT_EQ(th, 60) << c.thumbnail;
        // Each thumbnail pixel against the mean of the picture's pixels it covers.
        int coloured = 0;
        double difference = 0;
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                const uint8_t* t = PixelAt(thumb, x, y);
                if (t[0] != t[1] || t[1] != t[2]) ++coloured;
                // The source columns under thumbnail column x: at a picture width of 640, column 1
                // covers 8 up to but not including 16. The `max` keeps at least one column when
                // the picture is narrower than the thumbnail, where the range could be empty and
                // the mean would divide by zero.
                const int x0 = x * pw / tw, x1 = std::max(x0 + 1, (x + 1) * pw / tw);
                const int y0 = y * ph / th, y1 = std::max(y0 + 1, (y + 1) * ph / th);
                for (int k = 0; k < 3; ++k) {
                    double sum = 0;
                    for (int sy = y0; sy < y1; ++sy)
                        for (int sx = x0; sx < x1; ++sx) sum += PixelAt(picture, sx, sy)[k];
                    difference += std::abs(t[k] - sum / ((x1 - x0) * (y1 - y0)));
                }
            }
        }
        // A single pixel with unequal channels makes the thumbnail count as coloured, so a grey
        // one must have none.
        EXPECT_EQ(coloured == 0, c.grey) << c.thumbnail << ": " << coloured << " coloured pixels";
        // The sum covers 80 * 60 * 3 = 14400 channel values; on average they may differ by less
        // than 6 of 255 levels.
        EXPECT_LT(difference / (tw * th * 3), 6.0) << c.thumbnail;
    }
}

}  // namespace
