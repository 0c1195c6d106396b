// Turns a picture file held in memory into a 24-bit bottom-up BMP file: JPEG pictures through
// the JPEG codec, uncompressed single-strip TIFF thumbnails read here.
#pragma once

#include <cstdint>

// 0 when the BMP file at `path` (which exists; it is not created) has been written, 1 when not.
int DecodePictureToBmp(const uint8_t* data, uint32_t size, const char* path, int tiffMode);

// Dots per inch from a JFIF header with unit 1 (0xFFFFFFFF for a density of 0), else the
// edition's default: 180 with two galleries, 144 otherwise.
void JpegResolution(const uint8_t* data, uint32_t size, bool dualGallery, uint32_t* x, uint32_t* y);

// What a TIFF thumbnail's first directory says, checked against the file's size.
struct TiffImage {
    uint32_t width;
    uint32_t height;
    uint32_t samples;  // 1 grey, 3 colour
    uint32_t pixelOffset;
};
// False when the file is too short, its directory, entries or strip lie outside it, a needed
// entry is missing or of another type than 3 or 4, or its sizes overflow.
bool ReadTiffImage(const uint8_t* data, uint32_t size, TiffImage* image);

// Reads an unsigned integer of `count` (1 to 4) bytes, most significant first when `bigEndian`.
uint32_t ReadTiffInteger(const uint8_t* at, int count, bool bigEndian);
