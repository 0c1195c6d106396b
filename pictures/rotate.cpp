/*
 * Turns 24-bit bitmap files held in memory, and raw pixel buffers of other depths, by computing a
 * new place for each pixel. For a whole file the headers are checked and rewritten first, and
 * their result fixes the size of the output buffer. The pixels are moved only after that, so the
 * mover itself does no range checks and relies on its caller for dimensions and strides that match
 * the buffers.
 */
#include "rotate.h"

#include <cstdlib>
#include <cstring>

void RotatePixels(const uint8_t* from, uint32_t width, uint32_t height, uint32_t fromStride, uint8_t* to,
                  uint32_t toStride, uint8_t rotation, uint32_t pixelBytes) {
    // Stored row r holds picture row y = height - 1 - r; the turned picture is stored the same way.
    for (uint32_t r = 0; r < height; ++r) {
        // Counting from the top here lets the cases below use picture coordinates, then flip back
        // to bottom-first rows for the target.
        const uint32_t y = height - 1 - r;
        const uint8_t* row = from + static_cast<size_t>(r) * fromStride;
        for (uint32_t x = 0; x < width; ++x) {
            size_t at;
            switch (rotation) {
                case kRotationClockwise:  // to (height - 1 - y, x) of a height x width picture
                    // In a picture 3 wide and 2 high, the bottom left pixel (x 0, y 1) lands in
                    // stored row 2, column 0. That is the top left of the turned picture, which is
                    // 2 wide and 3 high.
                    at = static_cast<size_t>(width - 1 - x) * toStride + static_cast<size_t>(height - 1 - y) * pixelBytes;
                    break;
                case kRotationHalf:  // to (width - 1 - x, height - 1 - y)
                    // The target's picture row is height - 1 - y, and storing rows bottom first
                    // flips it back to y.
                    at = static_cast<size_t>(y) * toStride + static_cast<size_t>(width - 1 - x) * pixelBytes;
                    break;
                case kRotationCounterClockwise:  // to (y, width - 1 - x)
                    at = static_cast<size_t>(x) * toStride + static_cast<size_t>(y) * pixelBytes;
                    break;
                default:
                    at = static_cast<size_t>(r) * toStride + static_cast<size_t>(x) * pixelBytes;
                    break;
            }
            memcpy(to + at, row + static_cast<size_t>(x) * pixelBytes, pixelBytes);
        }
    }
}

bool RotatedHeaders(const BmpFileHeader& file, const BmpInfoHeader& info, uint64_t fileSize, uint8_t rotation,
                    BmpFileHeader* newFile, BmpInfoHeader* newInfo) {
    if (rotation < kRotationClockwise || rotation > kRotationCounterClockwise) return false;
    if (info.biBitCount != 24 || info.biWidth <= 0 || info.biHeight <= 0 || file.bfOffBits < kBmpHeadersSize)
        return false;
    const uint64_t width = static_cast<uint64_t>(info.biWidth);
    const uint64_t height = static_cast<uint64_t>(info.biHeight);
    // 64-bit arithmetic keeps large dimensions from wrapping before the size is compared with the
    // header and the file.
    const uint64_t oldSize = BmpStride(24, width) * height;
    if (oldSize > info.biSizeImage || file.bfOffBits + oldSize > fileSize) return false;
    *newFile = file;
    *newInfo = info;
    // A half turn keeps width, height and stride, so both headers stay as they were, including a
    // biSizeImage larger than the rows need.
    if (rotation == kRotationHalf) return true;
    newInfo->biWidth = info.biHeight;
    newInfo->biHeight = info.biWidth;
    // A quarter turn changes the row padding, so the size is worked out again from the swapped
    // dimensions.
    const uint64_t newSize = BmpStride(24, height) * width;
    // Keeps the 32-bit sum stored in bfSize from overflowing.
    if (newSize > UINT32_MAX - file.bfOffBits) return false;
    newInfo->biSizeImage = static_cast<uint32_t>(newSize);
    newFile->bfSize = newInfo->biSizeImage + file.bfOffBits;
    return true;
}

bool RotateStagedBitmap(const uint8_t* bytes, uint64_t size, uint8_t rotation, uint8_t** out, uint64_t* outSize) {
    *out = nullptr;
    *outSize = 0;
    if (size < kBmpHeadersSize) return false;
    BmpFileHeader file;
    BmpInfoHeader info;
    memcpy(&file, bytes, sizeof file);
    memcpy(&info, bytes + sizeof file, sizeof info);
    BmpFileHeader newFile;
    BmpInfoHeader newInfo;
    if (!RotatedHeaders(file, info, size, rotation, &newFile, &newInfo)) return false;
    const uint64_t total = uint64_t{newFile.bfOffBits} + newInfo.biSizeImage;
    // Zeroed memory gives the row padding its 0 bytes. On success the caller owns the buffer and
    // releases it with free.
    auto* result = static_cast<uint8_t*>(calloc(1, static_cast<size_t>(total)));
    if (result == nullptr) return false;
    // Everything before the pixels is copied, so bytes between the headers and the pixels survive;
    // the new headers then replace the old ones. RotatedHeaders has already shown that bfOffBits
    // lies within the input.
    memcpy(result, bytes, newFile.bfOffBits);
    memcpy(result, &newFile, sizeof newFile);
    memcpy(result + sizeof newFile, &newInfo, sizeof newInfo);
    const auto width = static_cast<uint32_t>(info.biWidth);
    const auto height = static_cast<uint32_t>(info.biHeight);
    RotatePixels(bytes + file.bfOffBits, width, height, static_cast<uint32_t>(BmpStride(24, width)),
                 result + newFile.bfOffBits, static_cast<uint32_t>(BmpStride(24, newInfo.biWidth)), rotation, 3);
    *out = result;
    *outSize = total;
    return true;
}
