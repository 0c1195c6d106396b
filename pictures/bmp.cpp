/*
 * Makes headers for 24-bit BMP files, converts pixel rows, and checks a bitmap held in memory
 * before describing it. The reader accepts the uncompressed form that the header maker describes.
 * Its result points into the caller's bytes, which must outlive it.
 */
#include "bmp.h"

#include <cstring>

bool MakeBmpHeaders24(uint32_t width, uint32_t height, uint32_t xResolution, uint32_t yResolution,
                      BmpFileHeader* file, BmpInfoHeader* info) {
    const uint64_t imageSize = BmpStride(24, width) * height;
    // Leaves room for the headers, so the file size below still fits 32 bits, and keeps both
    // dimensions within the signed header fields.
    if (imageSize > UINT32_MAX - kBmpHeadersSize || width > INT32_MAX || height > INT32_MAX) return false;
    *file = BmpFileHeader{kBmpType, static_cast<uint32_t>(kBmpHeadersSize + imageSize), 0, 0, kBmpHeadersSize};
    *info = BmpInfoHeader{40, static_cast<int32_t>(width), static_cast<int32_t>(height), 1, 24, 0,
                          static_cast<uint32_t>(imageSize), xResolution, yResolution, 0, 0};
    return true;
}

void SwapRow(const uint8_t* from, uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i, from += 3, to += 3) {
        // Saving the first byte lets a row be swapped in place: 10 20 30 becomes 30 20 10.
        const uint8_t first = from[0];
        to[1] = from[1];
        to[0] = from[2];
        to[2] = first;
    }
}

// Output runs ahead of input, so the two rows must not overlap.
void GreyToColourRow(const uint8_t* from, uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i, to += 3) to[0] = to[1] = to[2] = from[i];
}

bool ReadStagedBitmap(const uint8_t* bytes, uint64_t size, StagedBitmap* bitmap) {
    if (bytes == nullptr || size < kBmpHeadersSize) return false;
    BmpFileHeader file;
    BmpInfoHeader info;
    // Copied out because the bytes need not be aligned for the header structs.
    memcpy(&file, bytes, sizeof file);
    memcpy(&info, bytes + sizeof file, sizeof info);
    if (file.bfType != kBmpType || info.biSize != 40 || info.biBitCount != 24 || info.biCompression != 0 ||
        info.biWidth <= 0 || info.biHeight <= 0 || file.bfOffBits < kBmpHeadersSize)
        return false;
    const uint64_t stride = BmpStride(24, static_cast<uint64_t>(info.biWidth));
    // Dividing avoids an overflowing product, and the offset test comes first so the subtraction
    // cannot wrap. At width 3 a row takes 12 bytes, so 23 bytes hold one row and a height of 2 is
    // refused.
    if (file.bfOffBits > size || (size - file.bfOffBits) / stride < static_cast<uint64_t>(info.biHeight)) return false;
    *bitmap = StagedBitmap{static_cast<uint32_t>(info.biWidth), static_cast<uint32_t>(info.biHeight),
                           static_cast<uint32_t>(stride), info.biXPelsPerMeter, info.biYPelsPerMeter,
                           bytes + file.bfOffBits};
    return true;
}
