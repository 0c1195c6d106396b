/*
 * Supplies the headers and the pixel row conversions for writing 24-bit bitmaps. Row padding is
 * left to the caller, since the row functions touch just three bytes per pixel.
 */
#include "bmp.h"

bool MakeBmpHeaders24(uint32_t width, uint32_t height, uint32_t xResolution, uint32_t yResolution,
                      BmpFileHeader* file, BmpInfoHeader* info) {
    const uint64_t imageSize = BmpStride(24, width) * height;
    // For sides within INT32_MAX the 64-bit product cannot wrap, so the size test is exact.
    if (imageSize > UINT32_MAX - kBmpHeadersSize || width > INT32_MAX || height > INT32_MAX) return false;
    *file = BmpFileHeader{kBmpType, static_cast<uint32_t>(kBmpHeadersSize + imageSize), 0, 0, kBmpHeadersSize};
    *info = BmpInfoHeader{40, static_cast<int32_t>(width), static_cast<int32_t>(height), 1, 24, 0,
                          static_cast<uint32_t>(imageSize), xResolution, yResolution, 0, 0};
    return true;
}

// Saving the first byte lets from and to be the same row.
void SwapRow(const uint8_t* from, uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i, from += 3, to += 3) {
        const uint8_t first = from[0];
        to[1] = from[1];
        to[0] = from[2];
        to[2] = first;
    }
}

// The target needs three times count bytes and must not overlap the source, whose next bytes would
// be overwritten.
void GreyToColourRow(const uint8_t* from, uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i, to += 3) to[0] = to[1] = to[2] = from[i];
}
