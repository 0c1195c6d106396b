// Fuzz target: JPEG decoding through the codec layer and DecodePictureToBmp's JPEG mode.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decode.h"
#include "jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string out = [] {
        std::string path = "/tmp/fuzz_jpeg_" + std::to_string(getpid()) + ".bmp";
        fclose(fopen(path.c_str(), "wb"));
        return path;
    }();
    std::vector<uint8_t> copy(data, data + size);
    JpegHandle handle = JpegOpen(copy.data(), static_cast<uint32_t>(copy.size()));
    if (handle == nullptr) return 0;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0;
    JpegGetInfo(handle, &width, &height, &bits, nullptr);
    JpegClose(handle);
    // Huge declared sizes only measure the allocator; the size cap is tested apart.
    if (uint64_t{width} * height > (1u << 22)) return 0;
    DecodePictureToBmp(copy.data(), static_cast<uint32_t>(copy.size()), out.c_str(), 0);
    return 0;
}
