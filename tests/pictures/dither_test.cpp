/*
 * Checks how 24-bit pixels are reduced to indices of a 256-colour palette and how that palette is
 * filled. BuildDitherTable prepares one block of lookup tables, which DitherPixel and DitherRows
 * then read, so it has to run first; the fixture does that before each of its tests. Indices 10 to
 * 241 hold a colour cube, a grey ramp and white, and the 24 others are free for the skin's
 * colours. The palette functions need no table and are checked against the same numbering.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "dither.h"

namespace {

class Dither : public ::testing::Test {
protected:
    void SetUp() override { BuildDitherTable(table); }
    uint8_t table[kDitherTableSize];
};

// A colour, its position and the index expected. The fields are red first, while DitherPixel takes
// blue first, so the call below turns them round.
struct PixelCase {
    uint8_t red, green, blue;
    uint32_t x, y;
    uint8_t index;
};

// Equal parts take the grey ramp: 128 gives 226 + 128 / 16 = 234. Other colours go to the cube,
// where full red is 10 + 36 * 5 = 190. Blue 4 shows the dithering: 15 * 4 / 51 is 1, and pattern
// row 1 is set at position 0,1, giving 11, but not at 1,1, giving 10. Blue 3 rounds down to row 0
// and stays at 10. Positions repeat every four pixels, so 0,5 and 4,1 act like 0,1.
TEST_F(Dither, ListedValuesGiveTheirIndices) {
    const PixelCase cases[] = {
        {255, 255, 255, 0, 0, 241}, {0, 0, 0, 0, 0, 226},   {128, 128, 128, 0, 0, 234},
        {240, 240, 240, 3, 3, 241}, {255, 0, 0, 0, 0, 190}, {255, 0, 0, 3, 2, 190},
        {51, 0, 1, 0, 0, 46},       {0, 0, 3, 0, 1, 10},    {0, 0, 4, 0, 1, 11},
        {0, 0, 4, 1, 1, 10},        {0, 0, 4, 0, 0, 10},    {0, 0, 4, 0, 5, 11},
        {0, 0, 4, 4, 1, 11},        {0, 4, 0, 0, 1, 16},    {4, 0, 0, 0, 1, 46},
        {0, 255, 255, 1, 1, 10 + 36 * 0 + 6 * 5 + 5},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(DitherPixel(table, c.blue, c.green, c.red, c.x, c.y), c.index)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue) << " at " << c.x << "," << c.y;
}

TEST_F(Dither, IndicesMatchTheRuleForEveryColourAndCell) {
    // Level and error of each colour, and the pattern row floor(15 e / 51).
    const auto pattern = [&](int k, int c) { return table[16 * k + c]; };
    // The steps take a sample of the colours to keep the run short. Cells 0, 5, 10 and 15 are the
    // diagonal of the 4 by 4 pattern, so each row and column is met once.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 3)
                for (uint32_t cell = 0; cell < 16; cell += 5) {
                    const uint32_t x = cell % 4, y = cell / 4;
                    int want;
                    if (r == g && g == b) {
                        want = 226 + r / 16;
                    } else {
                        // A level stops at 4 although 255 / 51 is 5. Full colour is then level 4
                        // with an error of 51, which picks pattern row 15, and the pattern adds
                        // the last step.
                        const int lr = std::min(r / 51, 4), lg = std::min(g / 51, 4), lb = std::min(b / 51, 4);
                        want = 10 + 36 * lr + 6 * lg + lb;
                        want += 36 * pattern(15 * (r - 51 * lr) / 51, cell);
                        want += 6 * pattern(15 * (g - 51 * lg) / 51, cell);
                        want += pattern(15 * (b - 51 * lb) / 51, cell);
                    }
                    ASSERT_EQ(DitherPixel(table, b, g, r, x, y), want) << r << "," << g << "," << b << " cell " << cell;
                }
}

TEST_F(Dither, TablesHoldThePatternAndLevelsAsTabled) {
    // Row 5 of the pattern: 0000 1010 0100 1010.
    const uint8_t row5[16] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(table[16 * 5 + c], row5[c]);
    // These entries turn an error into the start of its pattern row. Error 3 gives row 0, error 4
    // gives row 1 at offset 16, and error 51 gives row 15 at offset 240.
    EXPECT_EQ(table[256 + 3], 0);
    EXPECT_EQ(table[256 + 4], 16);
    EXPECT_EQ(table[256 + 51], 240);
    // The level tables are already multiplied: 255 gives 4 * 36 = 144 for red and 102 gives 2 * 6
    // = 12 for green. The blue one also carries the cube's start, so level 0 reads 10.
    EXPECT_EQ(table[308 + 255], 144);
    EXPECT_EQ(table[564 + 102], 12);
    EXPECT_EQ(table[820 + 50], 10);
    EXPECT_EQ(table[1076 + 9], 0);
    EXPECT_EQ(table[1076 + 190], 255);
    EXPECT_EQ(table[1076 + 241], 255);
    EXPECT_EQ(table[1076 + 242], 0);
    EXPECT_EQ(table[1342 + 226 + 3], 48);
    EXPECT_EQ(table[1608 + 233], 16 * 7);
    EXPECT_EQ(table[1608 + 234], 0);
}

TEST_F(Dither, CubePaletteHoldsCubeGreysAndWhite) {
    // The index is taken apart into levels 2, 3 and 4, and each is worth 51: 102, 153 and 204.
    const PaletteColour c = CubePaletteColour(10 + 36 * 2 + 6 * 3 + 4);
    EXPECT_EQ(c.red, 102);
    EXPECT_EQ(c.green, 153);
    EXPECT_EQ(c.blue, 204);
    // Greys go up in steps of 16, so the fifteenth is 14 * 16 = 224. The next index, 241, is 255
    // and not 240, to give a true white.
    EXPECT_EQ(CubePaletteColour(226 + 14).red, 224);
    EXPECT_EQ(CubePaletteColour(241).green, 255);
    EXPECT_EQ(CubePaletteColour(241).flags, 0);
}

// The window palette keeps the cube where the dithering reads it and carries the skin's colours in
// the 24 entries it never produces; a longer skin table is cut, a shorter one leaves black.
TEST_F(Dither, WindowPaletteHoldsTheCubeAndTheSkinColoursInTheFreeEntries) {
    PaletteColour skin[30];
    // Red and green both carry the number of the colour, so a palette entry tells which skin
    // colour it was filled from.
    for (int i = 0; i < 30; ++i) skin[i] = PaletteColour{uint8_t(100 + i), uint8_t(i), 7, 0};
    for (int index = 0; index < 256; ++index) {
        SCOPED_TRACE(index);
        const PaletteColour w = WindowPaletteColour(index, skin, 30);
        if (index >= 10 && index <= 241) {
            const PaletteColour c = CubePaletteColour(index);
            EXPECT_EQ((std::tuple{w.red, w.green, w.blue}), (std::tuple{c.red, c.green, c.blue}));
        } else {
            // Entries 0 to 9 and 242 to 255 are free. Taking 232 off the upper ones continues the
            // count at 10, so 255 is number 23 and the skin's last six colours are left out.
            const int n = index < 10 ? index : index - 232;
            EXPECT_EQ(FreeEntry(n), index);
            EXPECT_EQ(w.red, 100 + n);
            EXPECT_EQ(w.green, n);
        }
        EXPECT_EQ(w.flags, 0);
    }
    // Entry 247 is free entry 15, but only three colours are given, so it must be black and not
    // read from beyond them.
    EXPECT_EQ(WindowPaletteColour(242 + 5, skin, 3).red, 0) << "past the skin's colours";
    EXPECT_EQ(WindowPaletteColour(2, skin, 3).red, 102);
}

// Skin colours the cube holds (black, white, the greys of the ramp, red) need no free entry;
// repeats are taken once; the others keep their order and fit the 24 free entries.
TEST_F(Dither, OnlyTheSkinColoursTheCubeLacksTakeFreeEntries) {
    const PaletteColour skin[] = {{0, 0, 0, 0},     {255, 255, 255, 0}, {198, 198, 198, 0}, {128, 128, 128, 0},
                                  {255, 0, 0, 0},   {198, 198, 198, 0}, {0, 160, 0, 0},     {176, 176, 176, 0},
                                  {16, 40, 112, 0}, {204, 51, 102, 0}};
    PaletteColour out[kFreeEntryCount];
    // Three are left of ten: 198 grey, taken once, the green and the dark blue. 128 and 176 are
    // multiples of 16 on the grey ramp, and 204, 51, 102 are multiples of 51 in the cube.
    ASSERT_EQ(ColoursBesideTheCube(skin, 10, out), 3);
    EXPECT_EQ(out[0].red, 198);
    EXPECT_EQ(out[1].green, 160);
    EXPECT_EQ(out[2].blue, 112);
    PaletteColour many[40];
    for (int i = 0; i < 40; ++i) many[i] = PaletteColour{uint8_t(1 + i), 7, 7, 0};
    EXPECT_EQ(ColoursBesideTheCube(many, 40, out), kFreeEntryCount);
    // None of the 40 colours is in the cube, so the first 24 fill the list. The last one kept has
    // i = 23 and red 24, which equals the count.
    EXPECT_EQ(out[kFreeEntryCount - 1].red, kFreeEntryCount);
}

TEST_F(Dither, OnlyTheTargetWidthOfLongerSourceRowsIsUsed) {
    // Source rows hold 8 pixels in 24 bytes, target rows 3 pixels padded to 4. Each side must step
    // by its own row size, or the second row would start in the wrong place.
    BmpInfoHeader source{40, 8, 2, 1, 24, 0, 24 * 2, 0, 0, 0, 0};
    BmpInfoHeader target{40, 3, 2, 1, 8, 0, 4 * 2, 0, 0, 0, 0};
    uint8_t pixels[48];
    for (int i = 0; i < 48; ++i) pixels[i] = 255;
    uint8_t out[8];
    memset(out, 0xEE, sizeof out);
    DitherRows(table, pixels, out, source, target);
    EXPECT_EQ(out[0], 241);
    EXPECT_EQ(out[2], 241);
    EXPECT_EQ(out[3], 0xEE);  // padding of the target row untouched
    // The second target row starts at byte 4, behind the padding.
    EXPECT_EQ(out[4], 241);
}

TEST_F(Dither, SmallerOrEmptySourceIsReadOnlyWithinItself) {
    // The source has 2 pixels in one row of 8 bytes and the target is 80 by 60. Only the two
    // pixels that exist are dithered, black to 226; the rest of the target keeps its 7.
    BmpInfoHeader source{40, 2, 1, 1, 24, 0, 8, 0, 0, 0, 0};
    BmpInfoHeader target{40, 80, 60, 1, 8, 0, 4800, 0, 0, 0, 0};
    std::vector<uint8_t> pixels(8, 0);
    std::vector<uint8_t> out(4800, 7);
    DitherRows(table, pixels.data(), out.data(), source, target);
    EXPECT_EQ(out[0], 226);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(out[80], 7);
    // With no rows there is nothing to read. No value is compared afterwards; the call just has to
    // return.
    source.biHeight = 0;
    DitherRows(table, pixels.data(), out.data(), source, target);
}

TEST(IdentityIndices, AreZeroToCountMinusOne) {
    uint16_t indices[256];
    FillIdentityIndices(256, indices);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(indices[i], i);
}

}  // namespace
