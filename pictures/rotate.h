// Turning bottom-up bitmaps by a quarter, half or three-quarter turn.
#pragma once

#include <cstdint>

#include "bmp.h"

// Rotation byte of a picture: 0 upright, 1 a quarter turn clockwise, 2 a half turn,
// 3 a quarter turn counter-clockwise.
constexpr uint8_t kRotationNone = 0;
constexpr uint8_t kRotationClockwise = 1;
constexpr uint8_t kRotationHalf = 2;
constexpr uint8_t kRotationCounterClockwise = 3;

// Moves every pixel of a `width` x `height` bitmap (rows bottom first, `fromStride` apart) into
// `to` turned by `rotation`; the turned bitmap's rows are `toStride` apart. `to` must be zeroed
// by the caller so that the padding of each row stays 0.
void RotatePixels(const uint8_t* from, uint32_t width, uint32_t height, uint32_t fromStride, uint8_t* to,
                  uint32_t toStride, uint8_t rotation, uint32_t pixelBytes);

// The headers of a staged 24-bit bitmap after `rotation`. False when the headers do not describe
// a 24-bit bitmap whose pixels fit in `fileSize` bytes, or `rotation` is not 1, 2 or 3.
bool RotatedHeaders(const BmpFileHeader& file, const BmpInfoHeader& info, uint64_t fileSize, uint8_t rotation,
                    BmpFileHeader* newFile, BmpInfoHeader* newInfo);

// Turns a whole staged bitmap file held in memory (`bytes`, `size` long) into `out`, which
// receives headers and pixels (newFile.bfOffBits + newInfo.biSizeImage bytes, as RotatedHeaders
// gives). False when the file cannot be turned.
bool RotateStagedBitmap(const uint8_t* bytes, uint64_t size, uint8_t rotation, uint8_t** out, uint64_t* outSize);
