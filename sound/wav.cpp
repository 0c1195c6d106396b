#include "wav.h"

#include <cstring>

#include "../base/bytes.h"

namespace {

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

int16_t ParseWavFile(const uint8_t* file, size_t size, WavParts* parts) {
    *parts = WavParts{};
    if (file == nullptr || size < 20 || !Tag(file, "RIFF") || !Tag(file + 8, "WAVE") || !Tag(file + 12, "fmt "))
        return -1;
    // Offsets are kept in 64 bits so that no size from the file can wrap them.
    const uint64_t formatSize = GetLe32(file + 16);
    const uint64_t dataHeader = 20 + formatSize;
    if (dataHeader + 8 > size || !Tag(file + dataHeader, "data")) return -1;
    const uint64_t dataSize = GetLe32(file + dataHeader + 4);
    const uint64_t headerLength = dataHeader + 8;
    if (headerLength + dataSize > size) return -1;
    std::memcpy(parts->format, file + 20, formatSize < kWavFormatSize ? size_t(formatSize) : kWavFormatSize);
    parts->headerLength = uint32_t(headerLength);
    parts->dataLength = uint32_t(dataSize);
    return 0;
}

bool RewriteWavHeader(uint8_t* header, uint32_t headerLength, uint32_t dataLength) {
    if (header == nullptr || headerLength < 28) return false;
    const uint64_t riffSize = uint64_t(headerLength) + dataLength - 8;
    if (riffSize > 0xFFFFFFFFu) return false;
    PutLe32(header + 4, uint32_t(riffSize));
    PutLe32(header + headerLength - 4, dataLength);
    return true;
}
