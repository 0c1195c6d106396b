// The JPEG and TIFF files of a file transfer, natively: which way each picture goes, what the
// JPEG files hold, and the TIFF file's directory and strips.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <jpeglib.h>

#include "cardgen.h"
#include "decode.h"
#include "picture_files.h"
#include "rotate.h"
#include "test_files.h"

using testfiles::Bytes;

namespace {

// The staged bitmap of top-down RGB pixels (or grey, each byte three times), at `dpi`.
Bytes StagedOf(const cardgen::Bytes& pixels, uint32_t width, uint32_t height, int components, uint32_t dpi) {
    BmpFileHeader file;
    BmpInfoHeader info;
    MakeBmpHeaders24(width, height, dpi, dpi, &file, &info);
    Bytes bmp(54 + info.biSizeImage, 0);
    memcpy(bmp.data(), &file, 14);
    memcpy(bmp.data() + 14, &info, 40);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            auto* p = const_cast<uint8_t*>(testfiles::PixelAt(bmp, x, y));
            const uint8_t* from = &pixels[(size_t{y} * width + x) * components];
            for (int c = 0; c < 3; ++c) p[c] = from[components == 3 ? 2 - c : 0];
        }
    return bmp;
}

struct Decoded {
    uint32_t width = 0, height = 0;
    int components = 0;
    int densityUnit = -1;
    uint16_t xDensity = 0;
    int adobeTransform = -1;  // -1 without Adobe's marker
    std::vector<uint8_t> pixels;
};
Decoded Decode(const std::vector<uint8_t>& jpeg) {
    Decoded d;
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    d.width = info.output_width;
    d.height = info.output_height;
    d.components = info.output_components;
    if (info.saw_JFIF_marker) d.densityUnit = info.density_unit, d.xDensity = info.X_density;
    if (info.saw_Adobe_marker) d.adobeTransform = info.Adobe_transform;
    d.pixels.resize(size_t{d.width} * d.height * d.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &d.pixels[size_t{info.output_scanline} * d.width * d.components];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return d;
}

// Mean difference of a decoded file from the staged bitmap (its green channel for one component).
double MeanDifference(const Decoded& d, const Bytes& staged) {
    double sum = 0;
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x) {
            const uint8_t* bgr = testfiles::PixelAt(staged, x, y);
            const uint8_t* got = &d.pixels[(size_t{y} * d.width + x) * d.components];
            for (int c = 0; c < d.components; ++c) sum += std::abs(got[c] - bgr[d.components == 3 ? 2 - c : 1]);
        }
    return sum / (double(d.width) * d.height * d.components);
}

struct Way {
    const char* name;
    uint32_t width, height;  // of the camera's picture
    int components;
    bool raw;                // no JPEG original: a picture of the image library
    uint8_t rotation;
    FileWriteWay way;
    bool rgbCoded = false;   // the camera's JPEG coded in RGB, as `cjpeg -rgb` writes it
};
void PrintTo(const Way& w, std::ostream* out) { *out << w.name; }

class JpegWays : public ::testing::TestWithParam<Way> {};

TEST_P(JpegWays, EachPictureGoesItsWay) {
    const Way& w = GetParam();
    const cardgen::Bytes pixels = cardgen::DrawPicture(w.width, w.height, 7, w.components);
    cardgen::JpegOptions options;
    options.model = "Orvane Lumet";  // a marker of the camera's that must stay in the file
    options.rgbCoded = w.rgbCoded;
    const cardgen::Bytes original = cardgen::EncodeJpeg(pixels, w.width, w.height, w.components, options);
    // The staged bitmap as acquisition leaves it: the picture turned.
    Bytes staged = StagedOf(pixels, w.width, w.height, w.components, 150);
    if (w.rotation != 0) {
        uint8_t* turned = nullptr;
        uint64_t size = 0;
        ASSERT_TRUE(RotateStagedBitmap(staged.data(), staged.size(), w.rotation, &turned, &size));
        staged.assign(turned, turned + size);
        free(turned);
    }
    StagedBitmap bitmap;
    ASSERT_TRUE(ReadStagedBitmap(staged.data(), staged.size(), &bitmap));
    StagedOriginRecord picture{};
    picture.OriginalJpeg = !w.raw;
    if (!w.raw) {
        ASSERT_TRUE(ReadJpegComponents(original.data(), uint32_t(original.size()), &picture.OriginalComponents));
    }
    picture.Rotation = w.rotation;
    std::vector<uint8_t> file;
    ASSERT_EQ(MakeJpegFile(picture, w.raw ? nullptr : original.data(), uint32_t(original.size()), bitmap, &file),
              w.way);
    if (w.way == FileWriteWay::Copied) {
        EXPECT_TRUE(file == original);
        return;
    }
    const Decoded d = Decode(file);
    EXPECT_EQ(d.width, bitmap.width);
    EXPECT_EQ(d.height, bitmap.height);
    EXPECT_EQ(d.components, w.raw ? 3 : w.components);
    // Data coded in RGB, as a lossless turn keeps it, is not JFIF's: its Adobe marker alone says
    // what its colours are. YCbCr data carries the JFIF marker with the density and no Adobe marker.
    const bool rgbData = w.rgbCoded && w.way == FileWriteWay::TurnedLosslessly;
    EXPECT_EQ(d.densityUnit, rgbData ? -1 : 1);
    if (!rgbData) EXPECT_EQ(d.xDensity, 150) << "the staged bitmap's resolution";
    EXPECT_EQ(d.adobeTransform, rgbData ? 0 : -1);
    EXPECT_LT(MeanDifference(d, staged), w.way == FileWriteWay::TurnedLosslessly ? 3.0 : 1.5);
    const std::string bytes(file.begin(), file.end());
    EXPECT_EQ(bytes.find("Orvane Lumet") != std::string::npos, !w.raw) << "the camera's markers kept";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegWays,
    ::testing::Values(Way{"Unturned", 640, 480, 3, false, 0, FileWriteWay::Copied},
                      Way{"QuarterTurn", 640, 480, 3, false, 1, FileWriteWay::TurnedLosslessly},
                      Way{"HalfTurnGrey", 640, 480, 1, false, 2, FileWriteWay::TurnedLosslessly},
                      Way{"OddSizeTurned", 650, 490, 3, false, 3, FileWriteWay::Reencoded},
                      Way{"OddSizeGreyTurned", 161, 121, 1, false, 1, FileWriteWay::Reencoded},
                      Way{"OddSizeUnturned", 161, 120, 3, false, 0, FileWriteWay::Copied},
                      Way{"Raw", 161, 120, 3, true, 0, FileWriteWay::Encoded},
                      Way{"RawTurned", 161, 120, 3, true, 1, FileWriteWay::Encoded},
                      Way{"RgbCodedTurned", 640, 480, 3, false, 1, FileWriteWay::TurnedLosslessly, true},
                      Way{"RgbCodedOddSizeTurned", 650, 490, 3, false, 3, FileWriteWay::Reencoded, true}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

uint32_t Get(const std::vector<uint8_t>& b, size_t at, int bytes) { return ReadTiffInteger(&b[at], bytes, false); }

// A two-megapixel picture takes several strips of at most 1 MiB; their offsets and byte counts
// cover the pixels after the directory without a gap.
TEST(TiffHead, StripsCoverThePixelsAndTheDirectoryIsBaseline) {
    for (auto [width, height, strips] : {std::tuple{1600u, 1200u, 6u}, std::tuple{640u, 480u, 1u}}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> head;
        ASSERT_TRUE(MakeTiffHead(width, height, 144, 144, &head));
        ASSERT_EQ(Get(head, 0, 2), 0x4949u);
        ASSERT_EQ(Get(head, 2, 2), 42u);
        const uint32_t directory = Get(head, 4, 4);
        const uint32_t count = Get(head, directory, 2);
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> tags;  // tag: count, value or offset
        uint32_t last = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = directory + 2 + 12 * i;
            const uint32_t tag = Get(head, at, 2);
            EXPECT_GT(tag, last) << "tags in ascending order";
            last = tag;
            tags[tag] = {Get(head, at + 4, 4), Get(head, at + 2, 2) == 3 && Get(head, at + 4, 4) == 1
                                                   ? Get(head, at + 8, 2)
                                                   : Get(head, at + 8, 4)};
        }
        EXPECT_EQ(tags[256].second, width);
        EXPECT_EQ(tags[257].second, height);
        EXPECT_EQ(tags[259].second, 1u);
        EXPECT_EQ(tags[262].second, 2u);
        EXPECT_EQ(tags[277].second, 3u);
        EXPECT_EQ(tags[296].second, 2u);
        EXPECT_EQ(Get(head, tags[282].second, 4), 144u);
        ASSERT_EQ(tags[273].first, strips);
        uint64_t next = head.size();
        for (uint32_t s = 0; s < strips; ++s) {
            const uint32_t offset = strips == 1 ? tags[273].second : Get(head, tags[273].second + 4 * s, 4);
            const uint32_t bytes = strips == 1 ? tags[279].second : Get(head, tags[279].second + 4 * s, 4);
            EXPECT_EQ(offset, next);
            EXPECT_LE(bytes, kTiffStripBytes);
            EXPECT_EQ(bytes % (width * 3), 0u);
            next += bytes;
        }
        EXPECT_EQ(next, head.size() + uint64_t{width} * 3 * height);
    }
    std::vector<uint8_t> head;
    ASSERT_TRUE(MakeTiffHead(10, 10, kNoResolution, kNoResolution, &head));
    EXPECT_FALSE(MakeTiffHead(0, 10, 72, 72, &head));
    EXPECT_FALSE(MakeTiffHead(40000, 40000, 72, 72, &head)) << "beyond 4 GB";
}

}  // namespace
