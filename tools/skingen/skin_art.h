// Our own skin artwork: every bitmap of the source's windows, drawn in code as
// 8-bit pictures over one shared colour table.
#pragma once

#include <cstdint>
#include <vector>

namespace skingen {

// The colour table shared by every skin bitmap holds only the colours the artwork uses.
constexpr int kColourCount = 18;

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Colour-table indices the artwork uses.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 1;
constexpr uint8_t kFace = 2;         // the light grey face, RGB 198,198,198
constexpr uint8_t kHighlight = 3;
constexpr uint8_t kShadow = 4;
constexpr uint8_t kDarkShadow = 5;
constexpr uint8_t kRed = 6;
constexpr uint8_t kSelectedCell = 7;
constexpr uint8_t kDarkRed = 8;
constexpr uint8_t kNavy = 9;
constexpr uint8_t kBlue = 10;
constexpr uint8_t kLightBlue = 11;
constexpr uint8_t kGridLine = 12;
constexpr uint8_t kPanel = 13;
constexpr uint8_t kLabelGrey = 14;
constexpr uint8_t kStopFace = 15;
constexpr uint8_t kYellow = 16;
constexpr uint8_t kGreen = 17;

// The colour table shared by every skin bitmap (the background's is the skin palette).
const Colour* SkinColours();

// One bitmap: its resource id and its pixels as colour indices, top row first.
struct SkinImage {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Every skin bitmap, in ascending id order.
std::vector<SkinImage> DrawSkin();

// The image as an 8-bit uncompressed bottom-up BMP file with the shared colour table.
std::vector<uint8_t> EncodeBmp8(const SkinImage& image);

}  // namespace skingen
