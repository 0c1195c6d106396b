// The skin generator: every bitmap resource in its id, size and depth, the plain
// looks, the strips matching the background, and the BMP encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "skin_art.h"

namespace {

using skingen::SkinImage;

// Returns a fresh map by value, so a test may index it freely without touching another test's
// skin. If two images carried the same id, the later one would replace the earlier. Indexing an
// absent id inserts a default SkinImage; the presence of ids is therefore tested with find and
// count.
std::map<int, SkinImage> SkinById() {
    std::map<int, SkinImage> byId;
    // std::move is a cast, so image.id is still intact when the key is read; the pixel vector is
    // handed over by the assignment itself.
    for (SkinImage& image : skingen::DrawSkin()) byId[image.id] = std::move(image);
    return byId;
}

// One row stands for the inclusive id range first to last, in which the bitmaps share one size:
// {1200, 1210, 114, 23} covers eleven ids.
struct Size {
    int first, last, width, height;
};

// Ids and sizes of the bitmap table and of the button rectangles.
const Size kSizes[] = {
    {1155, 1155, 570, 427}, {1156, 1157, 118, 116}, {1158, 1158, 428, 14}, {1159, 1160, 80, 60},
    {1161, 1161, 320, 153}, {1162, 1164, 530, 308}, {1165, 1165, 250, 100}, {1166, 1169, 140, 40},
    {1200, 1210, 114, 23},  {1211, 1214, 35, 35},   {1215, 1218, 30, 30},   {1219, 1222, 21, 35},
    {1223, 1226, 21, 33},   {1227, 1234, 21, 22},   {1235, 1238, 21, 33},   {1239, 1242, 21, 35},
    {1243, 1245, 30, 30},   {1246, 1253, 29, 16},   {1254, 1257, 74, 16},   {1258, 1260, 92, 40},
    {1261, 1263, 50, 50},   {1264, 1275, 64, 58},   {1276, 1279, 29, 16},   {1280, 1282, 28, 26},
    {1283, 1283, 428, 20},  {1284, 1284, 37, 14},   {1285, 1285, 354, 348}, {1286, 1287, 15, 13},
    {1288, 1288, 60, 80},   {1289, 1289, 80, 60},   {1300, 1301, 69, 22},   {1350, 1352, 30, 30},
    {1353, 1358, 95, 22},   {1400, 1401, 64, 45},   {1402, 1402, 300, 80},  {1403, 1408, 70, 23},
    {1409, 1416, 12, 19},   {1450, 1451, 4, 8},     {1452, 1452, 4, 6},     {1453, 1455, 81, 16},
    {1500, 1505, 69, 22},
};

TEST(SkinArt, EveryBitmapHasItsIdAndSize) {
    auto skin = SkinById();
    for (const Size& size : kSizes) {
        for (int id = size.first; id <= size.last; ++id) {
            auto found = skin.find(id);
            // Fatal, because found is dereferenced on the next lines.
            ASSERT_NE(found, skin.end()) << id;
            EXPECT_EQ(found->second.width, size.width) << id;
            EXPECT_EQ(found->second.height, size.height) << id;
            // One byte per pixel with no row padding: a 114 by 23 look holds 2622 entries. Padding
            // is added later, by EncodeBmp8.
            EXPECT_EQ(found->second.pixels.size(), size_t(size.width) * size.height) << id;
        }
    }
    // The size table stops at 1358 within this range, so 1359 to 1373 are held to existence alone,
    // not to a size.
    for (int id = 1350; id <= 1373; ++id) EXPECT_TRUE(skin.count(id)) << "profile dialog bitmap " << id;
}

TEST(SkinArt, SoundButtonsArePlainFaceColourInEveryLook) {
    auto skin = SkinById();
    // The face is pinned to 198 in each channel first, since the loop below compares table indices
    // and would not notice a changed colour.
    const skingen::Colour face = skingen::SkinColours()[skingen::kFace];
    EXPECT_EQ(face.red, 198);
    EXPECT_EQ(face.green, 198);
    EXPECT_EQ(face.blue, 198);
    for (int id : {1246, 1249, 1250, 1253, 1254, 1257, 1276, 1279, 1455}) {
        for (uint8_t index : skin[id].pixels) ASSERT_EQ(index, skingen::kFace) << id;
    }
}

TEST(SkinArt, ButtonLooksDifferFromEachOther) {
    auto skin = SkinById();
    for (int normal : {1201, 1205, 1212, 1216, 1220, 1265, 1271, 1407, 1504}) {
        // The neighbouring ids hold other looks of the same button: for 1201 these are 1200,
        // pressed, and 1202, disabled. The two neighbours are not compared with each other.
        for (int other : {normal - 1, normal + 1}) {
            EXPECT_NE(skin[normal].pixels, skin[other].pixels) << normal << " and " << other;
        }
    }
    // The red-lettered Camera and PC looks are the black ones with red letters.
    auto hasRed = [](const SkinImage& image) {
        for (uint8_t index : image.pixels)
            if (index == skingen::kRed) return true;
        return false;
    };
    EXPECT_TRUE(hasRed(skin[1268]));
    EXPECT_TRUE(hasRed(skin[1274]));
    EXPECT_FALSE(hasRed(skin[1265]));
    EXPECT_FALSE(hasRed(skin[1271]));
}

TEST(SkinArt, StripsAreCutFromTheBackground) {
    auto skin = SkinById();
    // The reference stays valid while other ids are looked up, because inserting into a std::map
    // never moves its elements.
    const SkinImage& bg = skin[1155];
    struct Strip {
        // x and y give the strip's top left corner in the background. Strip 1283, 428 wide at x
        // 142, ends at 570, the background's right edge; it is 20 high from y 5, so 1158 starts
        // directly below it at 25.
        int id, x, y;
    } strips[] = {{1283, 142, 5}, {1158, 142, 25}, {1285, 164, 42}, {1284, 259, 401}};
    for (const Strip& strip : strips) {
        const SkinImage& part = skin[strip.id];
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                ASSERT_EQ(part.pixels[size_t(y) * part.width + x], bg.pixels[size_t(strip.y + y) * bg.width + strip.x + x])
                    << strip.id << " at " << x << "," << y;
    }
    // Face colour beside the gallery, black inside it.
    EXPECT_EQ(bg.pixels[size_t(300) * bg.width + 60], skingen::kFace);
    // The point (200, 100) lies inside the grid 1285, which spans x 164 to 517 and y 42 to 389;
    // (60, 300) lies left of it.
    EXPECT_EQ(bg.pixels[size_t(100) * bg.width + 200], skingen::kBlack);
}

TEST(SkinArt, EncodesUncompressedEightBitBottomUpBmp) {
    // Six different indices in a 3 by 2 image make both the row order and the padding visible in
    // the output.
    SkinImage image{9999, 3, 2, {1, 2, 3, 4, 5, 6}};
    std::vector<uint8_t> bmp = skingen::EncodeBmp8(image);
    // The top byte is widened to uint32_t before the shift, as shifting a byte of 128 or more by
    // 24 would not fit a signed int.
    auto u32 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8; };
    const size_t offset = 14 + 40 + 4 * skingen::kColourCount;
    // Two rows of three pixels, each padded to four bytes, make 8. Fatal, since the checks below
    // read at fixed offsets.
    ASSERT_EQ(bmp.size(), offset + 8);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), bmp.size());
    EXPECT_EQ(u32(10), offset);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    // A positive height is what marks the rows as stored bottom-up.
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(u16(28), 8);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(46), uint32_t(skingen::kColourCount)) << "the table holds the colours the skin uses";
    // The face colour's table entry, blue green red.
    EXPECT_EQ(bmp[54 + 4 * skingen::kFace], 198);
    // Bottom row first, each padded to four bytes.
    const std::vector<uint8_t> pixels(bmp.begin() + offset, bmp.end());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

// The empty gallery is plain black, and nothing is written on the face below it.
TEST(SkinArt, EmptyGalleryCellsAndTheRowBelowThemArePlain) {
    auto skin = SkinById();
    auto all = [](const SkinImage& image, uint8_t ink) {
        return std::all_of(image.pixels.begin(), image.pixels.end(), [&](uint8_t p) { return p == ink; });
    };
    EXPECT_TRUE(all(skin[1285], skingen::kBlack)) << "the empty grid";
    EXPECT_TRUE(all(skin[1157], skingen::kBlack)) << "a cell not selected";
    EXPECT_TRUE(all(skin[1156], skingen::kSelectedCell)) << "a selected cell";
    const SkinImage& bg = skin[1155];
    // The rectangle takes in the place of strip 1284, x 259 to 295 and y 401 to 414, so that strip
    // has to be plain face as well.
    for (int y = 399; y < 424; ++y)
        for (int x = 140; x < 520; ++x)
            ASSERT_EQ(bg.pixels[size_t(y) * bg.width + x], skingen::kFace) << "below the gallery at " << x << "," << y;
}

// Mark's Cancel looks: the word sits whole inside the focus rectangle, a column clear on each side.
TEST(SkinArt, UndoFitsInsideItsFocusRectangle) {
    auto skin = SkinById();
    for (int id : {1280, 1281, 1282}) {
        const SkinImage& look = skin[id];
        // Starting values for an empty search: if no word were drawn, right minus left would be -1
        // - 28 = -29 and the last check would fail.
        int left = look.width, right = -1;
        // Five rows at top and bottom and three columns at each side stay out of the search, so
        // the button's edge is not taken for letters.
        for (int y = 5; y < look.height - 5; ++y)
            for (int x = 3; x < look.width - 3; ++x) {
                const uint8_t p = look.pixels[size_t(y) * look.width + x];
                // In look 1282 columns 3 and 24 are passed over as the sides of the focus
                // rectangle. With the word held to columns 5 to 22, columns 4 and 23 stay clear.
                if (p != skingen::kFace && !(id == 1282 && (x == 3 || x == look.width - 4))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        SCOPED_TRACE(id);
        EXPECT_GE(left, 5) << "the word's left edge";
        EXPECT_LE(right, look.width - 6) << "the word's right edge";
        EXPECT_GT(right - left, 12) << "the word is there";
    }
}

// Letters are reduced to the skin's colours along the line from the face to the ink: no foreign hue.
TEST(SkinArt, LabelEdgesStayBetweenInkAndFace) {
    auto skin = SkinById();
    const skingen::Colour* colours = skingen::SkinColours();
    for (int id : {1201, 1205, 1209, 1281, 1301, 1404, 1407, 1501, 1504}) {
        for (uint8_t p : skin[id].pixels) {
            const skingen::Colour& c = colours[p];
            EXPECT_TRUE(c.red == c.green && c.green == c.blue) << id << " holds colour " << int(p);
            // Leaves the image after its first coloured pixel, so a wrong look gives one failure
            // instead of one for each pixel.
            if (!(c.red == c.green && c.green == c.blue)) break;
        }
    }
}

}  // namespace
