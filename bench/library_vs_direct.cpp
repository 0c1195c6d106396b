// Staging a 1600 x 1200 raw colour picture through the library route, against staging a JPEG of
// the same picture through the direct route, in the same run and over the same working files:
//   library_vs_direct FOLDER
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cardgen.h"
#include "decode.h"
#include "library_route.h"
#include "output_file.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// An odd count gives the sorted times a true middle element.
constexpr int kRuns = 7;

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Creates the file with zero length, or empties it, and returns its path, so the working files
// exist before either route starts.
std::string Empty(const std::string& folder, const char* name) {
    const std::string path = folder + "\\" + name;
    cardgen::WriteFile(path, {});
    return path;
}

// The "SRC" copy both routes write first, as acquisition does.
void WriteSource(const std::string& path, const cardgen::Bytes& picture) {
    // If the file does not open, nothing is written and there is nothing to close.
    if (OutputFile* file = OpenOutputFile(path.c_str())) {
        WriteOutputFile(file, picture.data(), picture.size());
        CloseOutputFile(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "C:\\library_bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string src = Empty(folder, "SRC"), tmp = Empty(folder, "TMP"), dst = Empty(folder, "DST");
    // Both inputs come from these same pixels, so the routes differ in file format and processing
    // but not in the picture.
    const cardgen::Bytes pixels = cardgen::DrawPicture(kWidth, kHeight, 7, 3);
    const cardgen::PictureProperties properties = cardgen::SecondGalleryProperties(55, "Snapwell S2", true);
    const cardgen::Bytes raw = cardgen::MakeRaw(pixels, kWidth, kHeight, 3, 300, 300, properties);
    cardgen::JpegOptions options;
    options.quality = 90;
    const cardgen::Bytes jpeg = cardgen::EncodeJpeg(pixels, kWidth, kHeight, 3, options);
    // The route keeps bare pointers into src, tmp and dst, so those strings must stay alive and
    // unchanged until the last run is over.
    const LibraryRoute route{src.c_str(), tmp.c_str(), dst.c_str(), false, false, nullptr, nullptr, nullptr};

    std::vector<double> library, direct;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        // Writing SRC is inside the timed part for both routes. Since raw and JPEG differ in size,
        // each route pays for its own input.
        WriteSource(src, raw);
        if (RunLibraryConversion(0, raw.data(), static_cast<uint32_t>(raw.size()), route) != 0) {
            fprintf(stderr, "library_vs_direct: the library route failed\n");
            return 1;
        }
        library.push_back(Seconds(start));
        // The routes alternate within each run, so a slow spell of the machine or disk tends to
        // touch both.
        start = std::chrono::steady_clock::now();
        WriteSource(src, jpeg);
        if (DecodePictureToBmp(jpeg.data(), static_cast<uint32_t>(jpeg.size()), dst.c_str(), 0) != 0) {
            fprintf(stderr, "library_vs_direct: the direct route failed\n");
            return 1;
        }
        direct.push_back(Seconds(start));
    }
    std::sort(library.begin(), library.end());
    std::sort(direct.begin(), direct.end());
    // With seven runs this is index 3, the fourth smallest time, so one or two very slow runs do
    // not move the result.
    const double l = library[kRuns / 2], d = direct[kRuns / 2];
    printf("library route, raw %d x %d colour (%zu bytes): %.1f ms (median of %d)\n", kWidth, kHeight, raw.size(),
           1000 * l, kRuns);
    printf("direct route, JPEG of the same picture (%zu bytes): %.1f ms\n", jpeg.size(), 1000 * d);
    // Below 1.0 the library route is the faster one: 80 ms against 100 ms would print 0.800.
    printf("RESULT library_vs_direct ratio=%.3f goal=1.0\n", l / d);
    return 0;
}
