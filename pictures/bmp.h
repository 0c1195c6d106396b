// The bitmap file layout that decoding writes and finishing rotates: bottom-up rows, blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../transfer/bmp_headers.h"


constexpr uint16_t kBmpType = 0x4D42;
constexpr uint32_t kBmpHeadersSize = 54;
// Resolution field of a picture that gives no density.
constexpr uint32_t kNoResolution = 0xFFFFFFFF;

// Bytes per stored row: bits per pixel times width, in bytes, rounded up to a multiple of 4.
constexpr uint64_t BmpStride(uint32_t bitsPerPixel, uint64_t width) {
    return (bitsPerPixel * width + 31) / 32 * 4;
}

// The two headers of a 24-bit bottom-up picture. False when its pixel size does not fit 32 bits.
bool MakeBmpHeaders24(uint32_t width, uint32_t height, uint32_t xResolution, uint32_t yResolution,
                      BmpFileHeader* file, BmpInfoHeader* info);

// Swaps red and blue of `count` three-byte pixels from `from` into `to`.
void SwapRow(const uint8_t* from, uint8_t* to, size_t count);
// Writes each of `count` grey bytes three times.
void GreyToColourRow(const uint8_t* from, uint8_t* to, size_t count);

// A staged 24-bit bottom-up bitmap file held in memory.
struct StagedBitmap {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint32_t xResolution;  // dots per inch, kNoResolution when none
    uint32_t yResolution;
    const uint8_t* rows;   // the bottom row first, `stride` apart
};
// False when `bytes` are not a 24-bit uncompressed bottom-up bitmap whose rows lie inside `size`.
bool ReadStagedBitmap(const uint8_t* bytes, uint64_t size, StagedBitmap* bitmap);
