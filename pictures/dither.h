// The display palettes of 8-bit screens and the ordered dither of 24-bit thumbnails into
// the cube palette: 6 x 6 x 6 colours at 10..225, 16 greys at 226..241.
#pragma once

#include <cstdint>

#include "bmp.h"

constexpr int kCubeFirst = 10;
constexpr int kGreyFirst = 226;
constexpr int kWhiteIndex = 241;

// The eight dither tables, resources 6001 to 6008 of type 290, one after the other.
constexpr int kDitherResourceType = 290;
constexpr int kDitherResourceFirst = 6001;
constexpr int kDitherTableCount = 8;
constexpr uint32_t kDitherTableSize = 1874;
struct DitherPart {
    uint32_t offset;
    uint32_t size;
};
inline constexpr DitherPart kDitherParts[kDitherTableCount] = {
    {0, 256}, {256, 52}, {308, 256}, {564, 256}, {820, 256}, {1076, 266}, {1342, 266}, {1608, 266}};

struct PaletteColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};

// Colour `index` of the cube palette; entries the dithering never produces are black.
PaletteColour CubePaletteColour(int index);

// The entries the dithering never produces: 0 to 9 and 242 to 255, in that order.
constexpr int kFreeEntryCount = 24;
int FreeEntry(int n);

// Colour `index` of the window palette: the cube palette whose free entries (0 to 9 first) hold
// the first `count` colours of `skin`, the skin palette's colours the cube lacks, so that
// realising it in the foreground puts every skin colour into the system palette beside the cube.
PaletteColour WindowPaletteColour(int index, const PaletteColour* skin, int count);

// The colours of `skin` that the cube palette does not hold already, without repeats, at most
// kFreeEntryCount of them, into `out`; returns how many. They are what the free entries carry.
int ColoursBesideTheCube(const PaletteColour* skin, int count, PaletteColour out[kFreeEntryCount]);

// The 1874-byte dither table as the resources hold it.
void BuildDitherTable(uint8_t table[kDitherTableSize]);

// The 16-bit values 0 to count - 1.
void FillIdentityIndices(int count, uint16_t* indices);

// Dithers the rows of 24-bit `source` into 8-bit `target` with a table as BuildDitherTable makes it.
// Strides are each header's biSizeImage / biHeight. Only rows and pixels that both bitmaps hold are
// touched; a header without rows leaves the target as it is.
void DitherRows(const uint8_t* table, const uint8_t* source, uint8_t* target, const BmpInfoHeader& sourceHeader,
                const BmpInfoHeader& targetHeader);

// One pixel's index at cell (x mod 4, y mod 4).
uint8_t DitherPixel(const uint8_t* table, uint8_t blue, uint8_t green, uint8_t red, uint32_t x, uint32_t y);
