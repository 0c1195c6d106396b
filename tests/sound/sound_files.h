// What the sound tests read back: whole files, and the little-endian words of a WAV header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sound_files {

using Bytes = std::vector<uint8_t>;

// The file's bytes; none when it cannot be opened.
inline Bytes ReadAll(const std::string& path) {
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return bytes;
}

inline uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace sound_files
