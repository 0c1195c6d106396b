/*
 * Reduces 24-bit pixels to palette indices by ordered dithering against a colour cube, a grey ramp
 * and white, and shares the remaining palette entries out to skin colours. One byte table, which
 * must be built before any pixel is dithered, holds the pattern and the lookups that replace
 * divisions per pixel. Its contents depend on the same cube formula that fills the window palette,
 * so the two must change together. A pixel's index depends on its colour and its position modulo
 * 4, not on its neighbours.
 */
#include "dither.h"

#include <algorithm>
#include <cstring>

namespace {

// Row k of the pattern: cells c = x + 4 y, groups for y = 0..3; 1 raises the colour one level.
constexpr const char* kPatternRows[16] = {
    "0000000000000000", "0000100000000000", "0000100000000010", "0000100000000010",
    "0000101000001010", "0000101001001010", "0001001001001010", "0001101001011010",
    "0101101001011010", "0101101011011010", "0111101011011010", "1111101011011010",
    "1111101011111010", "1111101011111110", "1111101111111110", "1111111111111111"};

// Start offsets of the parts of the table. Each part begins where the one before ends: 256 pattern
// cells, 52 error steps, three times 256 levels and three times 266 palette components.
constexpr uint32_t kPattern = 0;
constexpr uint32_t kErrorRow = 256;
constexpr uint32_t kRedLevel = 308;
constexpr uint32_t kGreenLevel = 564;
constexpr uint32_t kBlueLevel = 820;
constexpr uint32_t kRedOf = 1076;
constexpr uint32_t kGreenOf = 1342;
constexpr uint32_t kBlueOf = 1608;

// The cap at 4 leaves room for the pattern to raise a level to 5. A value of 255 thus starts at 4
// (204) with an error of 51, which selects the all-ones row and reaches 255 in each cell.
int Level(int value) { return std::min(value / 51, 4); }

}  // namespace

PaletteColour CubePaletteColour(int index) {
    if (index >= kCubeFirst && index < kGreyFirst) {
        // The position in the cube is 36 red + 6 green + blue, each from 0 to 5 in steps of 51.
        // Position 120 is 3, 2, 0 and gives 153, 102, 0.
        const int c = index - kCubeFirst;
        return PaletteColour{static_cast<uint8_t>(51 * (c / 36)), static_cast<uint8_t>(51 * (c / 6 % 6)),
                             static_cast<uint8_t>(51 * (c % 6)), 0};
    }
    if (index >= kGreyFirst && index < kWhiteIndex) {
        const auto grey = static_cast<uint8_t>(16 * (index - kGreyFirst));
        return PaletteColour{grey, grey, grey, 0};
    }
    if (index == kWhiteIndex) return PaletteColour{255, 255, 255, 0};
    return PaletteColour{0, 0, 0, 0};
}

// Free entries fill the palette below the cube first and continue after white; WindowPaletteColour
// applies the inverse mapping.
int FreeEntry(int n) { return n < kCubeFirst ? n : kWhiteIndex + 1 + (n - kCubeFirst); }

PaletteColour WindowPaletteColour(int index, const PaletteColour* skin, int count) {
    if (index >= kCubeFirst && index <= kWhiteIndex) return CubePaletteColour(index);
    // Indices outside the palette end up with a negative n and give black, as does a free entry
    // without a skin colour.
    const int n = index < kCubeFirst ? index : index > kWhiteIndex && index < 256 ? index - kWhiteIndex - 1 + kCubeFirst : -1;
    if (n < 0 || skin == nullptr || n >= count) return PaletteColour{0, 0, 0, 0};
    return PaletteColour{skin[n].red, skin[n].green, skin[n].blue, 0};
}

int ColoursBesideTheCube(const PaletteColour* skin, int count, PaletteColour out[kFreeEntryCount]) {
    auto same = [](const PaletteColour& a, const PaletteColour& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    int taken = 0;
    for (int i = 0; i < count && skin != nullptr; ++i) {
        bool held = false;
        // A colour that the fixed entries already show needs no free entry, nor does one taken
        // before. The rest keep their order of first appearance, and once the free entries are
        // full, further ones are dropped.
        for (int index = kCubeFirst; index <= kWhiteIndex && !held; ++index) held = same(CubePaletteColour(index), skin[i]);
        for (int j = 0; j < taken && !held; ++j) held = same(out[j], skin[i]);
        if (held) continue;
        if (taken == kFreeEntryCount) break;
        out[taken++] = PaletteColour{skin[i].red, skin[i].green, skin[i].blue, 0};
    }
    return taken;
}

void BuildDitherTable(uint8_t table[kDitherTableSize]) {
    memset(table, 0, kDitherTableSize);
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 16; ++c) table[kPattern + 16 * k + c] = kPatternRows[k][c] == '1' ? 1 : 0;
    // Scales an error of 0 to 51 to a pattern row of 0 to 15 and stores it times 16, ready as an
    // offset: 25 gives row 7 and 112. The largest, 240, still fits a byte.
    for (int e = 0; e <= 51; ++e) table[kErrorRow + e] = static_cast<uint8_t>(16 * (15 * e / 51));
    for (int v = 0; v < 256; ++v) {
        // Levels are stored with their cube weights, and blue also carries the cube's first index,
        // so adding the three gives a palette index directly.
        table[kRedLevel + v] = static_cast<uint8_t>(36 * Level(v));
        table[kGreenLevel + v] = static_cast<uint8_t>(6 * Level(v));
        table[kBlueLevel + v] = static_cast<uint8_t>(kCubeFirst + Level(v));
    }
    for (int i = 0; i < 266; ++i) {
        const PaletteColour colour = i <= kWhiteIndex ? CubePaletteColour(i) : PaletteColour{};
        table[kRedOf + i] = colour.red;
        table[kGreenOf + i] = colour.green;
        table[kBlueOf + i] = i <= 233 ? colour.blue : 0;
    }
}

void FillIdentityIndices(int count, uint16_t* indices) {
    for (int i = 0; i < count; ++i) indices[i] = static_cast<uint16_t>(i);
}

namespace {

// One pixel against the four pattern cells of its row, `cells` = pattern + 4 (y mod 4).
inline uint8_t DitherWithCells(const uint8_t* table, const uint8_t* cells, uint8_t blue, uint8_t green, uint8_t red,
                               uint32_t x) {
    // Equal components skip the pattern and take one of 16 grey steps: 130 gives step 8.
    if (red == green && green == blue) return static_cast<uint8_t>(kGreyFirst + (red >> 4));
    const uint32_t base = table[kRedLevel + red] + table[kGreenLevel + green] + table[kBlueLevel + blue];
    const uint8_t* cell = cells + (x & 3);
    // Each error picks a pattern row, and the cell there adds one level or none. Red 120, green
    // 60, blue 0 has levels 2, 1, 0, cube position 78 and errors 18, 9, 0, so rows 5, 2 and 0. At
    // x 0, y 0 the cells are 0 and 78 stays; at x 0, y 1 red and green rise, giving 78 + 36 + 6 =
    // 120.
    return static_cast<uint8_t>(base + 36 * cell[table[kErrorRow + red - table[kRedOf + base]]] +
                                6 * cell[table[kErrorRow + green - table[kGreenOf + base]]] +
                                cell[table[kErrorRow + blue - table[kBlueOf + base]]]);
}

}  // namespace

uint8_t DitherPixel(const uint8_t* table, uint8_t blue, uint8_t green, uint8_t red, uint32_t x, uint32_t y) {
    return DitherWithCells(table, table + kPattern + 4 * (y & 3), blue, green, red, x);
}

void DitherRows(const uint8_t* table, const uint8_t* source, uint8_t* target, const BmpInfoHeader& sourceHeader,
                const BmpInfoHeader& targetHeader) {
    if (sourceHeader.biHeight <= 0 || targetHeader.biHeight <= 0 || sourceHeader.biWidth <= 0 ||
        targetHeader.biWidth <= 0)
        return;
    // Row lengths come from biSizeImage, which must therefore be filled in; a 0 there makes the
    // width below 0 and nothing is written.
    const uint32_t sourceStride = sourceHeader.biSizeImage / static_cast<uint32_t>(sourceHeader.biHeight);
    const uint32_t targetStride = targetHeader.biSizeImage / static_cast<uint32_t>(targetHeader.biHeight);
    // Pictures of different heights are matched from the first stored row, the bottom one, and the
    // surplus rows are left as they are.
    const uint32_t rows = static_cast<uint32_t>(std::min(sourceHeader.biHeight, targetHeader.biHeight));
    const uint32_t width = std::min({static_cast<uint32_t>(targetHeader.biWidth), static_cast<uint32_t>(sourceHeader.biWidth),
                                     sourceStride / 3, targetStride});
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* from = source + y * sourceStride;
        uint8_t* to = target + y * targetStride;
        const uint8_t* cells = table + kPattern + 4 * (y & 3);
        for (uint32_t x = 0; x < width; ++x, from += 3) to[x] = DitherWithCells(table, cells, from[0], from[1], from[2], x);
    }
}
