// Fuzz target: TIFF thumbnails through DecodePictureToBmp's TIFF mode.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string out = [] {
        std::string path = "/tmp/fuzz_tiff_" + std::to_string(getpid()) + ".bmp";
        fclose(fopen(path.c_str(), "wb"));
        return path;
    }();
    std::vector<uint8_t> copy(data, data + size);
    TiffImage image;
    // Keep the written bitmaps small: the reader has bounded the strip against the input already.
    if (ReadTiffImage(copy.data(), static_cast<uint32_t>(copy.size()), &image) &&
        uint64_t{image.width} * image.height > (1u << 22))
        __builtin_trap();
    DecodePictureToBmp(copy.data(), static_cast<uint32_t>(copy.size()), out.c_str(), 1);
    return 0;
}
