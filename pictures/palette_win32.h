// The display palettes and the dithering of thumbnails on screens of 8 bits per pixel or fewer.
#pragma once

#include <windows.h>

#include "dither.h"

// The skin's main bitmap, whose colour table makes the skin palette.
constexpr int kSkinMainBitmap = 1155;

// A logical palette of `count` entries: the colour cube and the grey ramp.
HPALETTE MakeCubePalette(int count);
// A palette from the colour table of bitmap resource 1155; null when the bitmap is missing.
HPALETTE MakeSkinPalette();
// The window palette: the cube palette with the skin palette's colours that it lacks in its free
// entries (WindowPaletteColour, ColoursBesideTheCube); the plain cube when the skin bitmap is missing.
HPALETTE MakeWindowPalette();
// Dithers 24-bit `source` rows into 8-bit `target` rows with the tables of resources 6001..6008.
void DitherTo8Bit(const uint8_t* source, uint8_t* target, BmpInfoHeader sourceHeader, BmpInfoHeader targetHeader);
// Loads the eight dither tables from the module's resources; false if one is missing or short.
bool LoadDitherTable(uint8_t table[kDitherTableSize]);
