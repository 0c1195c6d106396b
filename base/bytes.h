// Little-endian numbers in bytes, as the files, packets and structures this source reads and
// writes hold them: the one place of these readers and writers for every layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void PutLe16(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The same at `at` of a buffer that holds them.
inline void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { PutLe16(&bytes[at], value); }
inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { PutLe32(&bytes[at], value); }

// Appended to a buffer.
inline void AppendLe32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendLe64(std::vector<uint8_t>* out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
