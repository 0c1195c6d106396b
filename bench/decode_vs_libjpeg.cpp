// Benchmark: a 1600 x 1200 camera JPEG decoded into the staged BMP through DecodePictureToBmp,
// against libjpeg-turbo's own decode of the same file in the same run; and the dithering of a page
// of nine 80 x 60 thumbnails against their decoding.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bmp.h"
#include "cardgen.h"
#include "decode.h"
#include "dither.h"

namespace {

using Clock = std::chrono::steady_clock;

// libjpeg-turbo's plain decode into one RGB buffer.
void LibjpegDecode(const cardgen::Bytes& file, std::vector<uint8_t>& pixels) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const size_t stride = size_t{info.output_width} * info.output_components;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

template <typename F>
double Best(int rounds, F&& run) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

// The staged decode against libjpeg-turbo's.
static void StagedDecode(const std::string& out) {
    cardgen::JpegOptions options;
    options.model = "Orvane Lumet";
    options.quality = 92;
    const cardgen::Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(1600, 1200, 42, 3), 1600, 1200, 3, options);
    std::vector<uint8_t> pixels;
    // Interleaved rounds, best of each, so that both see the same machine state.
    double ours = 1e30;
    double theirs = 1e30;
    for (int i = 0; i < 5; ++i) {
        theirs = std::min(theirs, Best(2, [&] { LibjpegDecode(jpeg, pixels); }));
        ours = std::min(ours, Best(2, [&] {
            if (DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), out.c_str(), 0) != 0) exit(1);
        }));
    }
    printf("decode 1600x1200: DecodePictureToBmp %.2f ms, libjpeg-turbo %.2f ms\n", ours * 1e3, theirs * 1e3);
    printf("RESULT decode_vs_libjpeg ratio=%.3f goal=1.25\n", ours / theirs);
}

static void DitherPage(const std::string& out) {
    // A page of nine thumbnails: dithered (the tables copied in for each thumbnail, as the module
    // loads them from its resources for each) against decoded.
    std::vector<cardgen::Bytes> thumbnails;
    for (int i = 0; i < 9; ++i)
        thumbnails.push_back(cardgen::EncodeJpeg(cardgen::DrawPicture(80, 60, i, 3), 80, 60, 3, {}));
    std::vector<cardgen::Bytes> decoded(9);
    const double decode = Best(20, [&] {
        for (int i = 0; i < 9; ++i) {
            DecodePictureToBmp(thumbnails[i].data(), static_cast<uint32_t>(thumbnails[i].size()), out.c_str(), 0);
            FILE* file = fopen(out.c_str(), "rb");
            decoded[i].resize(54 + 14400);
            if (fread(decoded[i].data(), 1, decoded[i].size(), file) != decoded[i].size()) exit(1);
            fclose(file);
        }
    });
    const BmpInfoHeader landscape{40, 80, 60, 1, 8, 0, 4800, 0, 0, 256, 256};
    std::vector<uint8_t> target(4800);
    uint8_t resources[kDitherTableSize];
    BuildDitherTable(resources);
    const double dither = Best(20, [&] {
        for (int i = 0; i < 9; ++i) {
            uint8_t table[kDitherTableSize];
            memcpy(table, resources, sizeof table);
            BmpInfoHeader header;
            memcpy(&header, decoded[i].data() + 14, sizeof header);
            DitherRows(table, decoded[i].data() + 54, target.data(), header, landscape);
        }
    });
    printf("page of nine thumbnails: dithering %.3f ms, decoding %.3f ms\n", dither * 1e3, decode * 1e3);
    printf("RESULT decode_vs_libjpeg_dither ratio=%.3f goal=0.5\n", dither / decode);
}

// decode_vs_libjpeg OUT.bmp [dither]: the staged decode, or with "dither" the page of thumbnails.
int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "/tmp/decode_vs_libjpeg.bmp";
    fclose(fopen(out.c_str(), "wb"));
    if (argc > 2 && std::string(argv[2]) == "dither")
        DitherPage(out);
    else
        StagedDecode(out);
    return 0;
}
