// The staged picture as the JPEG and TIFF files of a file transfer: the camera's JPEG file as it
// was, or turned losslessly by libjpeg-turbo's own transform code, or encoded from the staged
// bitmap; an uncompressed baseline RGB TIFF of the staged bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../transfer/transfer.h"
#include "bmp.h"

// The picture's facts the JPEG file needs, read from the camera's file: false when it is no JPEG.
bool ReadJpegComponents(const uint8_t* data, uint32_t size, uint8_t* components);

// The JPEG file of the staged bitmap `staged` (the picture as transferred, turned already) and
// of `picture`: the original bytes when it is an unturned JPEG; its lossless turn when the
// picture's size allows a perfect one; else `staged` encoded at kFileJpegQuality (one grey
// component for a grey original), keeping the original's markers. Density: the staged bitmap's.
// `out` receives the file; the way it went, Failed on any error.
FileWriteWay MakeJpegFile(const StagedOriginRecord& picture, const uint8_t* original, uint32_t originalSize,
                          const StagedBitmap& staged, std::vector<uint8_t>* out);

// Rows per strip of the TIFF file: strips of at most kTiffStripBytes, at least one row.
constexpr uint32_t kTiffStripBytes = 1u << 20;
// The TIFF file's first bytes up to its pixels: header, the one directory and its values, for
// a `width` x `height` RGB picture at the given dots per inch (kNoResolution: none given).
// The pixels follow, top row first, red, green, blue, rows unpadded. False when the picture is
// too large for a TIFF file.
bool MakeTiffHead(uint32_t width, uint32_t height, uint32_t xResolution, uint32_t yResolution,
                  std::vector<uint8_t>* head);

// Writes the staged picture (StagedImagePath, StagedOrigin) as a `format` file into `path`, an
// existing file; the file transfer's writer.
FileWriteWay WriteStagedPictureFile(TW_UINT16 format, const char* path);
