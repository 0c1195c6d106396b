// RIFF/WAVE sound memos as the camera writes them: "RIFF", "WAVE", a "fmt " chunk followed
// directly by a "data" chunk. The parser reads untrusted files: every size is bounded by the file.
#pragma once

#include <cstddef>
#include <cstdint>

// The PCM wave format record: the first 16 bytes of a "fmt " chunk.
constexpr size_t kWavFormatSize = 16;

// What a memo file holds, by offsets into the file.
struct WavParts {
    uint8_t format[kWavFormatSize];  // the "fmt " contents, at most 16 bytes, the rest zero
    uint32_t headerLength;           // from the file's start to the end of the "data" chunk's header
    uint32_t dataLength;             // the "data" chunk's size; its bytes start at headerLength
};

// Parses a memo file of `size` bytes: 0 with `parts` filled, -1 for a file that is not "RIFF"
// "WAVE" with "fmt " followed directly by "data", or whose chunks run past its end. A "fmt "
// chunk longer than 16 bytes gives its first 16; the rest of it is skipped.
int16_t ParseWavFile(const uint8_t* file, size_t size, WavParts* parts);

// Rewrites a memo's header block (its first file's bytes up to and including the "data" chunk's
// header, `headerLength` bytes) for a file of `dataLength` data bytes: the RIFF size becomes
// headerLength + dataLength - 8 and the "data" size dataLength. False when the block is too short
// to hold both fields or the sizes do not fit 32 bits.
bool RewriteWavHeader(uint8_t* header, uint32_t headerLength, uint32_t dataLength);

// Little-endian fields of the format record.
inline uint16_t WavFormatTag(const uint8_t* format) { return uint16_t(format[0] | format[1] << 8); }
inline uint16_t WavChannels(const uint8_t* format) { return uint16_t(format[2] | format[3] << 8); }
inline uint32_t WavSampleRate(const uint8_t* format) {
    return uint32_t(format[4]) | uint32_t(format[5]) << 8 | uint32_t(format[6]) << 16 | uint32_t(format[7]) << 24;
}
inline uint16_t WavBitsPerSample(const uint8_t* format) { return uint16_t(format[14] | format[15] << 8); }
