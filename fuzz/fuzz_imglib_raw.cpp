// Fuzz target: raw pictures through the image library's information and conversion calls.
#include <cstdlib>

#include "memory_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFF) return 0;
    MemoryFile in{data, static_cast<uint32_t>(size), 0, {}};
    ImgFileDescriptor input = MemoryDescriptor(&in, 0);
    ImgInfo info{};
    if (ImgReadInfo(&input, &info) != 0 || info.compressed != 0) return 0;
    // What the library accepted lies inside the file.
    if (uint64_t{info.headerLength} + uint64_t{info.rowLength} * info.height > size) abort();
    // Output rows of the bitmap the route builds.
    const uint32_t rowLength = (uint32_t{info.width} * info.samples + 3) / 4 * 4;
    MemoryFile out{nullptr, 0, 0, {}};
    ImgFileDescriptor output = MemoryDescriptor(&out, rowLength);
    if (ImgConvertFile(&input, &output, 21, nullptr) == 0 && out.written.size() != size_t{rowLength} * info.height)
        abort();
    return 0;
}
