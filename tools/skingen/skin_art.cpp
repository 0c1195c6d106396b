/*
 * Draws the bitmaps of the skin in memory and encodes a bitmap as an 8-bit BMP. DrawSkin hands one
 * Skin to a series of art functions, which paint Canvas objects with shapes and text and store
 * them under their resource ids. Canvases hold palette indices, not colours, and EncodeBmp8 writes
 * the table behind those indices into the BMP. Text goes through one shared FontCache, which
 * renders glyphs with FreeType, and Blend then turns their grey edges into palette entries. The
 * first text drawn opens the fonts and ends the program if one cannot be opened.
 */
#include "skin_art.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace skingen {

namespace {

// Fonts of the labels, rendered by FreeType at build time, hinted at each pixel size.
enum class Face { Regular, Bold, Narrow };

// The face's numeric value picks the entry in FontCache's list of font files, and `pixels` is the
// nominal size given to FreeType, not the height of a capital.
struct Font {
    Face face = Face::Bold;
    int pixels = 11;
};

// One rendered glyph: coverage 0..255 per pixel, placed from the pen position and the baseline.
struct Glyph {
    // Columns from the pen to the first bitmap column; negative where a letter reaches back over
    // the one before it.
    int left = 0;
    // Rows from the baseline up to the bitmap's first row, counted upwards, which is why painting
    // subtracts it from the baseline.
    int top = 0;
    int width = 0;
    int height = 0;
    // How far the pen moves for the next character, already rounded to whole pixels.
    int advance = 0;
    // Width times height bytes, row by row from the top, without the padding FreeType may leave at
    // the end of its rows.
    std::vector<uint8_t> coverage;
};

// Holds the open fonts and each glyph rendered so far. Glyphs are kept by face, size and
// character, so a letter is rendered once per size however often it is drawn or measured.
class FontCache {
public:
    // Built at the first call, which is the first time a text is drawn or measured; a font that
    // does not open stops the program there, so no caller has to handle a missing face.
    static FontCache& Get() {
        static FontCache cache;
        return cache;
    }

    // The returned reference stays valid while further glyphs are added, because a std::map does
    // not move its entries. A character that cannot be loaded is cached as an empty glyph with no
    // advance: it draws nothing and takes no room.
    const Glyph& GlyphOf(Font font, char c) {
        auto key = std::tuple{int(font.face), font.pixels, c};
        auto found = glyphs_.find(key);
        if (found != glyphs_.end()) return found->second;
        Glyph glyph;
        FT_Face face = Sized(font);
        // Small sizes are hinted for black and white: grey edges would blur letters a few pixels high.
        const bool mono = font.pixels < 11 && font.face == Face::Narrow;
        // FT_LOAD_RENDER makes the load rasterise the letter too; the target chooses both the
        // hinting and whether the bitmap comes out as single bits or grey bytes.
        const FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        // The cast through uint8_t keeps a byte above 127 in the range 128 to 255 where char is
        // signed; without it the character code would become a huge number.
        if (face != nullptr && FT_Load_Char(face, FT_ULong(uint8_t(c)), flags) == 0) {
            // The slot belongs to the face and the next load overwrites it, so everything needed
            // is copied into the Glyph here.
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = int(bitmap.width);
            glyph.height = int(bitmap.rows);
            // FreeType counts in 64ths of a pixel; adding 32 before the shift rounds to the
            // nearest pixel. An advance of 416 (6.5 pixels) gives 448 >> 6 = 7.
            glyph.advance = int((slot->advance.x + 32) >> 6);
            glyph.coverage.resize(size_t(glyph.width) * glyph.height);
            // Black-and-white rows pack eight pixels into a byte, leftmost in the highest bit:
            // pixel 10 is bit 5 of byte 1. Such bits become 0 or 255 so that both formats mean the
            // same to the painter. Rows are stepped by `pitch`, which can be larger than the
            // pixels need.
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.coverage[size_t(y) * glyph.width + x] =
                        bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                            ? ((bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8)) & 1) * 255
                            : bitmap.buffer[y * bitmap.pitch + x];
        }
        return glyphs_.emplace(key, std::move(glyph)).first->second;
    }

    // The kerning between two characters, in whole pixels.
    int Kerning(Font font, char left, char right) {
        // The distance depends on the size currently set on the face, so the size is set again
        // here even if the glyph was cached long ago.
        FT_Face face = Sized(font);
        // Without a kerning table, or when the size cannot be set, letters are spaced by their
        // advances alone.
        if (face == nullptr || !FT_HAS_KERNING(face)) return 0;
        FT_Vector delta{};
        // Kerning is mostly a negative distance in 64ths of a pixel: -64 gives (-64 + 32) >> 6 =
        // -1, one pixel closer. `delta` starts at zero, so a failed call leaves the spacing
        // unchanged.
        FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(uint8_t(left))),
                       FT_Get_Char_Index(face, FT_ULong(uint8_t(right))), FT_KERNING_DEFAULT, &delta);
        return int((delta.x + 32) >> 6);
    }

    // The height of a capital letter above the baseline.
    int CapHeight(Font font) { return GlyphOf(font, 'H').top; }

private:
    FontCache() {
        if (FT_Init_FreeType(&library_) != 0) {
            std::fprintf(stderr, "skingen: FreeType does not start\n");
            std::exit(1);
        }
        // In the order of the Face values, since Sized indexes `faces_` with them; a new face
        // needs its place in the enum, here, in the loop's bound and in the array's size.
        const char* files[] = {LMT_FONT_REGULAR, LMT_FONT_BOLD, LMT_FONT_NARROW};
        for (int i = 0; i < 3; ++i) {
            if (FT_New_Face(library_, files[i], 0, &faces_[i]) != 0) {
                std::fprintf(stderr, "skingen: cannot open the font %s\n", files[i]);
                std::exit(1);
            }
        }
    }

    // The three faces are shared by all sizes, and each call replaces the size set before.
    // Anything that loads a glyph or asks for kerning must therefore come through here first.
    // Returns null when FreeType refuses the size.
    FT_Face Sized(Font font) {
        FT_Face face = faces_[int(font.face)];
        // A width of 0 tells FreeType to use the same value as the height.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.pixels)) != 0) return nullptr;
        return face;
    }

    FT_Library library_ = nullptr;
    FT_Face faces_[3] = {};
    // Keyed by face, pixel size and character. The black-and-white choice is not part of the key
    // because it follows from face and size.
    std::map<std::tuple<int, int, char>, Glyph> glyphs_;
};

// The skin colour nearest to `ink` blended over `ground` by `coverage`, kept on the line
// between the two so that letters take no foreign hue; plain ink or ground where none fits.
uint8_t Blend(uint8_t ground, uint8_t ink, int coverage);

// The pixel size of the old scale factors: 1 the labels, 2 and 4 the logo words.
Font FontFor(int scale, bool bold) {
    // Any scale above 2 gives the 40-pixel size, so 3 and 4 look the same.
    const int pixels = scale <= 1 ? 11 : scale == 2 ? 21 : 40;
    return Font{bold ? Face::Bold : Face::Regular, pixels};
}

// A drawing surface of palette indices. Shapes and text may run over the edges, since painting is
// clipped, but reading with At or Crop is not and needs coordinates inside the canvas.
struct Canvas {
    int width;
    int height;
    // One index into SkinColours per pixel, row by row from the top; the size stays width times
    // height, which EncodeBmp8 relies on.
    std::vector<uint8_t> pixels;

    Canvas(int w, int h, uint8_t ink = kFace) : width(w), height(h), pixels(size_t(w) * h, ink) {}

    // The shapes end up here, so this one test clips them all; the deletion hatches, for instance,
    // start left of the canvas on purpose.
    void Put(int x, int y, uint8_t ink) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = ink;
    }
    // Unchecked: the caller makes sure that x and y lie inside.
    uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // A width or height of zero or less paints nothing; an empty battery gauge depends on that.
    void Fill(int x, int y, int w, int h, uint8_t ink) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Put(i, j, ink);
    }
    void HLine(int x, int y, int w, uint8_t ink) { Fill(x, y, w, 1, ink); }
    void VLine(int x, int y, int h, uint8_t ink) { Fill(x, y, 1, h, ink); }
    // The width and height are outer sizes: a frame 10 wide at x 0 has its right side in column 9.
    void Frame(int x, int y, int w, int h, uint8_t ink) {
        HLine(x, y, w, ink);
        HLine(x, y + h - 1, w, ink);
        VLine(x, y, h, ink);
        VLine(x + w - 1, y, h, ink);
    }
    // Inks every second pixel, each side counting from its own top or left end. With an even width
    // such as 90 the top row's last dot is at offset 88 and the right side begins at 89, so the
    // dots touch in that corner.
    void DottedFrame(int x, int y, int w, int h, uint8_t ink) {
        for (int i = 0; i < w; i += 2) {
            Put(x + i, y, ink);
            Put(x + i, y + h - 1, ink);
        }
        for (int j = 0; j < h; j += 2) {
            Put(x, y + j, ink);
            Put(x + w - 1, y + j, ink);
        }
    }
    // A two-pixel bevel: raised draws light top-left and dark bottom-right, sunken the reverse.
    void Bevel(int x, int y, int w, int h, bool raised) {
        // Sunken swaps light and dark in both rings, and the drawing below is the same for either
        // case.
        uint8_t outerLight = raised ? kWhite : kDarkShadow, innerLight = raised ? kHighlight : kShadow;
        uint8_t outerDark = raised ? kDarkShadow : kWhite, innerDark = raised ? kShadow : kHighlight;
        HLine(x, y, w, outerLight);
        VLine(x, y, h, outerLight);
        // The dark sides come after the light ones and so own the top-right and bottom-left corner
        // pixels; the inner ring follows the same order.
        HLine(x, y + h - 1, w, outerDark);
        VLine(x + w - 1, y, h, outerDark);
        HLine(x + 1, y + 1, w - 2, innerLight);
        VLine(x + 1, y + 1, h - 2, innerLight);
        HLine(x + 1, y + h - 2, w - 2, innerDark);
        VLine(x + w - 2, y + 1, h - 2, innerDark);
    }
    // A one-pixel etched groove, for group frames on the face.
    void Etch(int x, int y, int w, int h) {
        // The white frame lies one pixel down and right of the shadow frame and goes first, so the
        // shadow stays unbroken where they cross. Together they fill exactly w by h.
        Frame(x + 1, y + 1, w - 1, h - 1, kWhite);
        Frame(x, y, w - 1, h - 1, kShadow);
    }
    // Bresenham's line for every direction, both end points included. `dy` is kept negative so
    // that one error term serves both axes. From (0,0) to (2,1) the error starts at 2 - 1 = 1 and
    // the points are (0,0), (1,1) and (2,1).
    void Line(int x0, int y0, int x1, int y1, uint8_t ink, int thickness = 1) {
        int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            // Each point is a square of `thickness` pixels; a thickness of 3 reaches one pixel to
            // every side of the line.
            Fill(x0 - thickness / 2, y0 - thickness / 2, thickness, thickness, ink);
            if (x0 == x1 && y0 == y1) break;
            // Doubled before either update: both tests must see the same error, and when both hold
            // the step is diagonal.
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Covers 2r + 1 pixels each way. The extra r / 2 in the limit rounds the outline: with r = 3
    // the limit is 10 instead of 9, which admits (3,1) and keeps the four tips from being single
    // pixels.
    void Disc(int cx, int cy, int r, uint8_t ink) {
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (i * i + j * j <= r * r + r / 2) Put(cx + i, cy + j, ink);
    }
    // A disc less the smaller disc inside it, both with Disc's rounding, so the edges match those
    // of a Disc. Radius 10 and thickness 2 keep squared distances from 69 to 105.
    void Ring(int cx, int cy, int r, int thickness, uint8_t ink) {
        int inner = r - thickness;
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i) {
                int d = i * i + j * j;
                if (d <= r * r + r / 2 && d > inner * inner + inner / 2) Put(cx + i, cy + j, ink);
            }
    }
    // A filled triangle pointing up (or down) with its apex at cx, top and the given half width.
    void Triangle(int cx, int top, int halfWidth, bool up, uint8_t ink) {
        // Takes halfWidth + 1 rows, each two pixels wider than the one nearer the apex: a half
        // width of 5 gives 6 rows, 1 to 11 pixels wide. Pointing down, the apex is in the last
        // row, not at `top`.
        for (int row = 0; row <= halfWidth; ++row) {
            int y = up ? top + row : top + halfWidth - row;
            HLine(cx - row, y, 2 * row + 1, ink);
        }
    }
    // Triangle turned on its side: halfHeight + 1 columns starting at `left`, with the apex in the
    // first column when it points left and in the last when it points right.
    void SideTriangle(int left, int cy, int halfHeight, bool pointsLeft, uint8_t ink) {
        for (int col = 0; col <= halfHeight; ++col) {
            int x = pointsLeft ? left + col : left + halfHeight - col;
            VLine(x, cy - col, 2 * col + 1, ink);
        }
    }
    // Text with the top of its capitals at y.
    void Text(int x, int y, const std::string& text, uint8_t ink, int scale = 1, bool bold = false) {
        FontText(x, y, text, ink, FontFor(scale, bold));
    }
    // Walks a pen along the baseline, adding kerning before each letter and its advance after it.
    // The letters are blended with what is already on the canvas, so the ground has to be painted
    // first.
    void FontText(int x, int y, const std::string& text, uint8_t ink, Font font) {
        FontCache& fonts = FontCache::Get();
        // Measured on the letter H, so different letters of one font share a baseline; descenders
        // reach below it.
        const int baseline = y + fonts.CapHeight(font);
        char previous = 0;
        for (char c : text) {
            if (previous != 0) x += fonts.Kerning(font, previous, c);
            const Glyph& g = fonts.GlyphOf(font, c);
            for (int j = 0; j < g.height; ++j)
                for (int i = 0; i < g.width; ++i) {
                    const int coverage = g.coverage[size_t(j) * g.width + i];
                    const int px = x + g.left + i, py = baseline - g.top + j;
                    // Put would clip by itself, but At reads the ground first and does not check,
                    // so pixels outside must be skipped here.
                    if (coverage == 0 || px < 0 || py < 0 || px >= width || py >= height) continue;
                    Put(px, py, Blend(At(px, py), ink, coverage));
                }
            x += g.advance;
            previous = c;
        }
    }
    static int TextWidth(const std::string& text, int scale = 1, bool bold = false) {
        return FontTextWidth(text, FontFor(scale, bold));
    }
    // Moves the pen exactly as FontText does, and has to stay in step with it or centred text
    // shifts. The result is the furthest right edge of a glyph, not the final pen position, so the
    // blank room in the last letter's advance is left out. An empty text measures 0.
    static int FontTextWidth(const std::string& text, Font font) {
        FontCache& fonts = FontCache::Get();
        int x = 0, right = 0;
        char previous = 0;
        for (char c : text) {
            if (previous != 0) x += fonts.Kerning(font, previous, c);
            const Glyph& g = fonts.GlyphOf(font, c);
            right = std::max(right, x + g.left + g.width);
            x += g.advance;
            previous = c;
        }
        return right;
    }
    void CentredText(int cx, int y, const std::string& text, uint8_t ink, int scale = 1, bool bold = false) {
        Text(cx - TextWidth(text, scale, bold) / 2, y, text, ink, scale, bold);
    }
    void Blit(const Canvas& from, int x, int y) {
        for (int j = 0; j < from.height; ++j)
            for (int i = 0; i < from.width; ++i) Put(x + i, y + j, from.At(i, j));
    }
    // Copies a rectangle that must lie wholly inside this canvas.
    Canvas Crop(int x, int y, int w, int h) const {
        Canvas part(w, h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) part.pixels[size_t(j) * w + i] = At(x + i, y + j);
        return part;
    }
};

// How a button's content is drawn in each look.
enum class Look { Normal, Pressed, Disabled, Focused };

using Content = std::function<void(Canvas&, int offset, uint8_t ink)>;

// Collects the finished images by resource id. Adding an id again replaces its image, so the last
// one added counts.
class Skin {
public:
    // Canvas has no default constructor, so the map's index operator could not be used here.
    void Add(int id, Canvas canvas) { images_.insert_or_assign(id, std::move(canvas)); }

    // A bevelled face button in one look.
    static Canvas FaceButton(int w, int h, Look look, const Content& content, uint8_t letterInk = kBlack) {
        Canvas c(w, h, kFace);
        const bool pressed = look == Look::Pressed;
        if (look == Look::Focused) {
            // The black frame takes the outermost pixel and the bevel moves one pixel inwards,
            // which keeps the button's size the same in all looks.
            c.Frame(0, 0, w, h, kBlack);
            c.Bevel(1, 1, w - 2, h - 2, true);
        } else {
            c.Bevel(0, 0, w, h, !pressed);
        }
        // The content moves one pixel down and right with the sunken bevel.
        const int offset = pressed ? 1 : 0;
        if (look == Look::Disabled) {
            // The white copy goes first, one pixel down and right, and the shadow copy covers most
            // of it; the light edge left over makes the content look engraved. Content functions
            // therefore run twice and must honour the ink they are given.
            content(c, 1, kWhite);
            content(c, 0, kShadow);
        } else {
            content(c, offset, letterInk);
        }
        // The focus rectangle just inside the bevel; small buttons keep their label clear of it.
        const int inset = w < 40 ? 3 : 4;
        // Drawn after the content, so its dots lie on top. A button of 114 by 23 gets a rectangle
        // of 106 by 15, inset by 4.
        if (look == Look::Focused && w > 10 && h > 10) c.DottedFrame(inset, inset, w - 2 * inset, h - 2 * inset, kBlack);
        return c;
    }

    // Adds the looks of one button; ids of 0 are skipped, an id given twice is drawn once.
    void Button(int w, int h, int normal, int pressed, int disabled, int focused, const Content& content,
                uint8_t letterInk = kBlack) {
        if (pressed) Add(pressed, FaceButton(w, h, Look::Pressed, content, letterInk));
        // Passing one id for normal and disabled, as Exit does with 1209, means the button has no
        // disabled look. The normal look is added last and would replace it anyway; the test saves
        // the drawing.
        if (disabled && disabled != normal) Add(disabled, FaceButton(w, h, Look::Disabled, content, letterInk));
        if (focused) Add(focused, FaceButton(w, h, Look::Focused, content, letterInk));
        if (normal) Add(normal, FaceButton(w, h, Look::Normal, content, letterInk));
    }

    void Plain(int id, int w, int h, uint8_t ink = kFace) { Add(id, Canvas(w, h, ink)); }

    // The map gives the images in ascending id order, so the order does not depend on which art
    // function drew them first.
    std::vector<SkinImage> Images() const {
        std::vector<SkinImage> out;
        for (const auto& [id, canvas] : images_) out.push_back(SkinImage{id, canvas.width, canvas.height, canvas.pixels});
        return out;
    }

private:
    std::map<int, Canvas> images_;
};

// The returned function outlives this call, so it keeps its own copies of the text and font. It
// centres by the height of the capitals, ignoring descenders: capitals 8 pixels high on a button
// of 23 start at row (23 - 8) / 2 = 7.
Content Label(const std::string& text, Font font) {
    return [text, font](Canvas& c, int offset, uint8_t ink) {
        const int y = (c.height - FontCache::Get().CapHeight(font)) / 2;
        const int x = (c.width - Canvas::FontTextWidth(text, font)) / 2;
        c.FontText(x + offset, y + offset, text, ink, font);
    };
}
// Labels are bold by default, unlike Canvas::Text.
Content Label(const std::string& text, int scale = 1, bool bold = true) { return Label(text, FontFor(scale, bold)); }

// The largest size of `face` up to `pixels` at which `text` is at most `room` wide.
Font FittingFont(const std::string& text, Face face, int pixels, int room) {
    // The size goes down one pixel at a time and stops at 7, even if the text is still too wide
    // there.
    Font font{face, pixels};
    while (font.pixels > 7 && Canvas::FontTextWidth(text, font) > room) --font.pixels;
    return font;
}

// A little camera body with its lens, centred at cx, cy.
void CameraIcon(Canvas& c, int cx, int cy, int scale, uint8_t body, uint8_t lens) {
    // All measures are multiples of `scale`. At scale 2 the body is 28 by 18 and the hump on top
    // reaches 13 rows above cy, which matters when the icon is placed near an edge.
    int w = 14 * scale, h = 9 * scale;
    c.Fill(cx - w / 2, cy - h / 2, w, h, body);
    c.Fill(cx - w / 2 + 2 * scale, cy - h / 2 - 2 * scale, 4 * scale, 2 * scale, body);
    // Body, lens and inner disc are painted over one another in this order. When body and lens
    // share an ink, as in disabled looks, only the silhouette and the yellow spot remain.
    c.Disc(cx, cy, 3 * scale, lens);
    c.Disc(cx, cy, scale + 1, body);
    c.Fill(cx + w / 2 - 3 * scale, cy - h / 2 + scale, 2 * scale, scale, kYellow);
}

void MonitorIcon(Canvas& c, int cx, int cy, uint8_t ink) {
    // Two nested frames make a border two pixels thick. The screen is light blue whatever the ink.
    c.Frame(cx - 12, cy - 10, 24, 17, ink);
    c.Frame(cx - 11, cy - 9, 22, 15, ink);
    c.Fill(cx - 9, cy - 7, 18, 11, kLightBlue);
    c.Fill(cx - 2, cy + 7, 4, 3, ink);
    c.HLine(cx - 7, cy + 10, 14, ink);
}

void Arrows(Canvas& c, int offset, uint8_t ink, bool up, int count, bool bar) {
    const int cx = c.width / 2 + offset;
    // A triangle of half width 5 has 6 rows, so a step of 7 leaves one empty row after it.
    const int half = 5, step = 7;
    // The bar needs 3 rows, two of ink and one empty. On a height of 35, one arrow with a bar
    // totals 10 and starts at row 12: pointing up, the bar is in rows 12 and 13 and the triangle
    // in 15 to 20.
    int total = count * step + (bar ? 3 : 0);
    int y = (c.height - total) / 2 + offset;
    if (bar && up) {
        c.Fill(cx - half, y, 2 * half + 1, 2, ink);
        y += 3;
    }
    for (int i = 0; i < count; ++i) {
        c.Triangle(cx, y, half, up, ink);
        y += step;
    }
    // `y` has already passed the last triangle and its empty row, so the bar of a downward arrow
    // lands right below.
    if (bar && !up) c.Fill(cx - half, y, 2 * half + 1, 2, ink);
}

void RotateIcon(Canvas& c, int offset, uint8_t ink) {
    const int cx = c.width / 2 + offset, cy = c.height / 2 + offset;
    // The ring is drawn whole, then its upper left is painted over and the arrowhead set in the
    // gap, in that order. The gap is face colour, so the icon suits only buttons with that ground.
    c.Ring(cx, cy, 10, 2, ink);
    c.Fill(cx - 11, cy - 11, 11, 9, kFace);  // the gap of the arrow
    c.SideTriangle(cx - 6, cy - 9, 4, false, ink);
}

// The main window's background, the strips cut from it, and the gallery cells.
void MainWindowArt(Skin& skin) {
    // The whole window is painted on one canvas first; the strips are then cut from it and match
    // it pixel for pixel.
    Canvas bg(570, 427, kFace);
    bg.Bevel(0, 0, 570, 427, true);
    // The framed box behind the logo and Camera Info.
    bg.Etch(10, 2, 112, 104);
    // The image source pair, the acquisition buttons and the right-hand column.
    bg.Etch(2, 126, 135, 74);
    // Clears the groove behind the title, with two pixels to spare on either side of the text, so
    // the group's top line breaks around the word.
    bg.Fill(8, 122, Canvas::TextWidth("Source") + 4, 9, kFace);
    bg.Text(10, 123, "Source", kDarkShadow);
    bg.Etch(6, 226, 128, 66);
    bg.Etch(520, 126, 30, 222);
    // The status panel.
    bg.Bevel(146, 6, 420, 18, false);
    bg.Fill(148, 8, 416, 14, kPanel);
    // The black gallery area with its header labels.
    bg.Bevel(140, 23, 382, 375, false);
    // Two pixels inside the bevel on each side: 382 by 375 becomes 378 by 371.
    bg.Fill(142, 25, 378, 371, kBlack);
    bg.Text(146, 29, "FileName", kLabelGrey);
    bg.Text(330, 29, "ModelName", kLabelGrey);
    bg.HLine(142, 39, 378, kGridLine);
    // The cuts must follow all the drawing above, since each is a copy. This one covers rows 5 to
    // 24 and the next rows 25 to 38, so they join without a gap.
    skin.Add(1283, bg.Crop(142, 5, 428, 20));
    skin.Add(1158, bg.Crop(142, 25, 428, 14));
    skin.Add(1285, bg.Crop(164, 42, 354, 348));
    skin.Add(1284, bg.Crop(259, 401, 37, 14));
    skin.Add(1155, bg);

    for (bool selected : {true, false}) {
        Canvas cell(118, 116, selected ? kSelectedCell : kBlack);
        skin.Add(selected ? 1156 : 1157, cell);

        const uint8_t ground = selected ? kSelectedCell : kBlack;
        Canvas speaker(80, 60, ground);
        // Both rings are drawn whole and the fill then wipes everything left of column 46, leaving
        // arcs for the sound waves. The box and cone come after that fill, or it would erase them.
        speaker.Ring(40, 30, 16, 2, kLightBlue);
        speaker.Ring(40, 30, 24, 2, kLightBlue);
        speaker.Fill(0, 0, 46, 60, ground);
        speaker.Fill(20, 23, 10, 14, kWhite);
        // The cone widens by a pixel above and below with each column, from 14 to 40 pixels high.
        for (int i = 0; i < 14; ++i) speaker.VLine(30 + i, 23 - i, 14 + 2 * i, kWhite);
        skin.Add(selected ? 1159 : 1160, speaker);

        Canvas mark(15, 13, selected ? kSelectedCell : kBlack);
        mark.Fill(2, 4, 3, 5, kYellow);
        // The same cone in small; its last column is 13 pixels high, the full height of the
        // bitmap.
        for (int i = 0; i < 5; ++i) mark.VLine(5 + i, 4 - i, 5 + 2 * i, kYellow);
        mark.VLine(12, 3, 7, kYellow);
        skin.Add(selected ? 1286 : 1287, mark);
    }
    // Hatches for cells marked for deletion, drawn with OR: black leaves the picture alone.
    for (auto [id, w, h] : {std::tuple{1288, 60, 80}, std::tuple{1289, 80, 60}}) {
        Canvas hatch(w, h, kBlack);
        // Each line goes h columns across in h rows. Starting at -h fills the lower left corner
        // with lines that enter from the side; Put drops what lies outside.
        for (int d = -h; d < w; d += 8) hatch.Line(d, 0, d + h, h, kRed);
        skin.Add(id, hatch);
    }
}

// Button takes the ids as normal, pressed, disabled, focused, while the numbers themselves run
// pressed first. That is why the first two appear swapped in these calls.
void MainButtonArt(Skin& skin) {
    skin.Button(114, 23, 1201, 1200, 1202, 1203, Label("Acquire"));
    skin.Button(114, 23, 1205, 1204, 1206, 1207, Label("Erase All"));
    skin.Button(114, 23, 1209, 1208, 1209, 1210, Label("Exit"));
    skin.Button(35, 35, 1212, 1211, 1213, 1214, RotateIcon);
    skin.Button(30, 30, 1216, 1215, 1217, 1218, [](Canvas& c, int o, uint8_t ink) {
        // Red replaces only the black ink. The disabled look passes white and shadow, which must
        // be used as given for the engraving to show.
        uint8_t cross = ink == kBlack ? kRed : ink;
        c.Line(8 + o, 8 + o, 21 + o, 21 + o, cross, 3);
        c.Line(21 + o, 8 + o, 8 + o, 21 + o, cross, 3);
    });
    skin.Button(21, 35, 1220, 1219, 1221, 1222, [](Canvas& c, int o, uint8_t ink) { Arrows(c, o, ink, true, 1, true); });
    skin.Button(21, 33, 1224, 1223, 1225, 1226, [](Canvas& c, int o, uint8_t ink) { Arrows(c, o, ink, true, 2, false); });
    skin.Button(21, 22, 1228, 1227, 1229, 1230, [](Canvas& c, int o, uint8_t ink) { Arrows(c, o, ink, true, 1, false); });
    skin.Button(21, 22, 1232, 1231, 1233, 1234, [](Canvas& c, int o, uint8_t ink) { Arrows(c, o, ink, false, 1, false); });
    skin.Button(21, 33, 1236, 1235, 1237, 1238, [](Canvas& c, int o, uint8_t ink) { Arrows(c, o, ink, false, 2, false); });
    skin.Button(21, 35, 1240, 1239, 1241, 1242, [](Canvas& c, int o, uint8_t ink) { Arrows(c, o, ink, false, 1, true); });
    skin.Button(30, 30, 1244, 1243, 1244, 1245, Label("?", 2, true));
    // Play, Stop and Save Sound, and Play's looks while playing, are plain face colour.
    for (int id = 1246; id <= 1253; ++id) skin.Plain(id, 29, 16);
    for (int id = 1254; id <= 1257; ++id) skin.Plain(id, 74, 16);
    for (int id = 1276; id <= 1279; ++id) skin.Plain(id, 29, 16);

    // The About logo: flat on the face; its pressed look is the pointer-over look.
    auto logo = [](uint8_t word, uint8_t lens, bool focused) {
        // No bevel and no shift: the looks differ only in the inks of the word and lens and in the
        // dotted frame.
        Canvas c(92, 40, kFace);
        c.Disc(16, 20, 13, kDarkShadow);
        c.Disc(16, 20, 10, lens);
        c.Disc(16, 20, 5, kNavy);
        c.Put(13, 16, kWhite);
        c.Put(14, 16, kWhite);
        c.Put(13, 17, kWhite);
        c.FontText(32, 12, "Lumet", word, Font{Face::Regular, 20});
        if (focused) c.DottedFrame(1, 1, 90, 38, kBlack);
        return c;
    };
    skin.Add(1258, logo(kBlue, kLightBlue, false));
    skin.Add(1259, logo(kNavy, kBlue, false));
    skin.Add(1260, logo(kNavy, kBlue, true));

    skin.Button(50, 50, 1262, 1261, 1262, 1263, [](Canvas& c, int o, uint8_t ink) {
        // Black ink means a look in which the camera has its own colours; any other ink is used
        // for the whole icon.
        CameraIcon(c, 25 + o, 20 + o, 2, ink == kBlack ? kDarkShadow : ink, ink == kBlack ? kBlue : ink);
        c.CentredText(25 + o, 36 + o, "Info", ink, 1, true);
    });
    for (bool red : {false, true}) {
        uint8_t letters = red ? kRed : kBlack;
        // The letters can be black or red here, so a disabled look is recognised by its two inks,
        // shadow and white, instead of by the ink not being black.
        auto camera = [](Canvas& c, int o, uint8_t ink) {
            CameraIcon(c, 32 + o, 22 + o, 2, ink == kShadow || ink == kWhite ? ink : kDarkShadow,
                       ink == kShadow || ink == kWhite ? ink : kBlue);
            c.CentredText(32 + o, 42 + o, "Camera", ink, 1, true);
        };
        auto pc = [](Canvas& c, int o, uint8_t ink) {
            MonitorIcon(c, 32 + o, 22 + o, ink == kShadow || ink == kWhite ? ink : kDarkShadow);
            c.CentredText(32 + o, 42 + o, "PC", ink, 1, true);
        };
        // The red set has no disabled look, hence the 0; the black set gives its normal id for it.
        if (red) {
            skin.Button(64, 58, 1268, 1267, 0, 1269, camera, letters);
            skin.Button(64, 58, 1274, 1273, 0, 1275, pc, letters);
        } else {
            skin.Button(64, 58, 1265, 1264, 1265, 1266, camera, letters);
            skin.Button(64, 58, 1271, 1270, 1271, 1272, pc, letters);
        }
    }
    // Mark's Cancel looks: the marks are taken back.
    // "Undo" fits between the focus rectangle's sides with a pixel to spare on each side.
    skin.Button(28, 26, 1281, 1280, 0, 1282, Label("Undo", FittingFont("Undo", Face::Narrow, 11, 28 - 2 * 3 - 2 - 2)));

    // The progress bar and the Stop button of long operations.
    Canvas left(4, 8, kFace), right(4, 8, kFace);
    // The two ends are mirror images, each open on the side facing the bar. Their edge lines leave
    // 6 rows free, the height of a segment.
    left.VLine(0, 0, 8, kDarkShadow);
    left.HLine(0, 0, 4, kDarkShadow);
    left.HLine(0, 7, 4, kDarkShadow);
    right.VLine(3, 0, 8, kDarkShadow);
    right.HLine(0, 0, 4, kDarkShadow);
    right.HLine(0, 7, 4, kDarkShadow);
    skin.Add(1450, left);
    skin.Add(1451, right);
    Canvas segment(4, 6, kBlue);
    segment.HLine(0, 0, 4, kLightBlue);
    skin.Add(1452, segment);
    for (bool pressed : {true, false}) {
        // FaceButton paints its ground in kFace, so this button with another ground does its own
        // bevel and one-pixel shift.
        Canvas stop(81, 16, kStopFace);
        stop.Bevel(0, 0, 81, 16, !pressed);
        int o = pressed ? 1 : 0;
        stop.Fill(20 + o, 4 + o, 8, 8, kRed);
        stop.Text(34 + o, 4 + o, "Stop", kWhite, 1, true);
        skin.Add(pressed ? 1453 : 1454, stop);
    }
    skin.Plain(1455, 81, 16);
}

void AboutArt(Skin& skin) {
    Canvas about(320, 153, kFace);
    about.Bevel(0, 0, 320, 153, true);
    about.Fill(8, 8, 304, 60, kNavy);
    about.Disc(42, 38, 22, kDarkShadow);
    about.Disc(42, 38, 17, kBlue);
    about.Disc(42, 38, 9, kNavy);
    about.Fill(36, 30, 3, 3, kWhite);
    // Scale 4 selects the 40-pixel font.
    about.Text(80, 20, "Lumet", kWhite, 4, false);
    // The texts end above the OK button at 125, 125.
    about.Text(20, 74, "Lumet TWAIN Driver", kBlack, 1, true);
    about.Text(20, 88, "Version 1.0.1", kBlack, 1, true);
    about.Text(20, 102, "For the Lumet serial cable camera", kDarkShadow);
    about.Text(20, 113, "Copyright BREVIK CORPORATION", kDarkShadow);
    skin.Add(1161, about);
    skin.Button(69, 22, 1301, 1300, 0, 0, Label("OK"));
}

void ProfileArt(Skin& skin) {
    for (int variant = 0; variant < 3; ++variant) {
        Canvas p(530, 308, kFace);
        p.Bevel(0, 0, 530, 308, true);
        p.Fill(8, 8, 120, 208, kNavy);
        // At scale 4 the camera is 56 by 36 pixels, centred in the navy panel, which spans columns
        // 8 to 127.
        CameraIcon(p, 68, 70, 4, kDarkShadow, kBlue);
        p.CentredText(68, 120, "Camera", kWhite, 2, false);
        // The strip of the gallery under the dialog: empty, a picture, a selected picture.
        uint8_t cell = variant == 0 ? kBlack : variant == 1 ? kBlack : kSelectedCell;
        p.Fill(470, 8, 52, 60, cell);
        if (variant > 0) {
            // The corner of that picture's thumbnail: a framed landscape, a sun over a snow-capped
            // mountain and a green hill.
            p.Frame(479, 17, 34, 26, kWhite);
            // Painted from back to front: sky, sun, mountain, snow, hill. The snow shares the
            // mountain's apex and covers its top four rows, and the hill's last row, 36, runs into
            // the green ground starting there.
            p.Fill(480, 18, 32, 24, kLightBlue);
            p.Disc(486, 23, 3, kYellow);
            p.Triangle(501, 23, 10, true, kShadow);
            p.Triangle(501, 23, 3, true, kWhite);
            p.Triangle(487, 29, 7, true, kGreen);
            p.Fill(480, 36, 32, 6, kGreen);
        }
        p.Fill(140, 8, 322, 292, kBlack);
        p.Text(150, 40, "Owner", kLabelGrey, 1, true);
        p.Text(150, 114, "Date", kLabelGrey, 1, true);
        p.Text(244, 118, "Year", kLabelGrey);
        p.Text(309, 118, "Month", kLabelGrey);
        p.Text(362, 118, "Day", kLabelGrey);
        p.Text(150, 164, "Time", kLabelGrey, 1, true);
        p.Text(244, 168, "Hour", kLabelGrey);
        p.Text(292, 168, "Min", kLabelGrey);
        // The information band reaches under the card and size lines' full length.
        p.Fill(140, 222, 382, 50, kBlack);
        p.HLine(150, 225, 362, kGridLine);
        p.Text(150, 230, "Information", kLabelGrey, 1, true);
        skin.Add(1162 + variant, p);
    }
    skin.Button(30, 30, 1351, 1350, 0, 1352, Label("?", 2, true));
    skin.Button(95, 22, 1354, 1353, 0, 1355, Label("Apply"));
    skin.Button(95, 22, 1357, 1356, 0, 1358, Label("Close"));
    skin.Plain(1359, 23, 16, kPanel);
    skin.Plain(1360, 23, 16, kPanel);
    // Power: mains, then battery.
    Canvas mains(40, 40, kNavy), battery(40, 40, kNavy);
    mains.Fill(14, 6, 4, 10, kWhite);
    mains.Fill(22, 6, 4, 10, kWhite);
    mains.Fill(10, 16, 20, 12, kWhite);
    mains.Fill(18, 28, 4, 8, kWhite);
    battery.Frame(8, 10, 22, 20, kWhite);
    battery.Fill(30, 16, 3, 8, kWhite);
    // Leaves a gap of two pixels between the charge and the battery's outline.
    battery.Fill(11, 13, 16, 14, kGreen);
    skin.Add(1361, mains);
    skin.Add(1362, battery);
    // Battery levels: 1373 - level for levels 0 to 10.
    for (int level = 0; level <= 10; ++level) {
        Canvas b(40, 40, kNavy);
        b.Frame(4, 12, 30, 16, kWhite);
        b.Fill(34, 16, 3, 8, kWhite);
        // Multiplying first keeps the steps even in whole numbers: level 1 is 2 pixels wide, level
        // 5 is 13 and level 10 is 26. Level 0 draws no bar. Levels up to 2 are red.
        b.Fill(6, 14, level * 26 / 10, 12, level <= 2 ? kRed : kGreen);
        // The ids run backwards: full is 1363, right after the battery picture, and empty is 1373.
        skin.Add(1373 - level, b);
    }
}

void FolderDialogArt(Skin& skin) {
    Canvas bg(250, 100, kNavy);
    bg.Bevel(0, 0, 250, 100, true);
    skin.Add(1165, bg);
    // The folder choice: two cameras side by side, the chosen one framed.
    for (int chosen = 0; chosen < 2; ++chosen) {
        for (bool focused : {true, false}) {
            Canvas c(140, 40, kNavy);
            CameraIcon(c, 35, 20, 2, kDarkShadow, kBlue);
            CameraIcon(c, 105, 20, 2, kDarkShadow, kLightBlue);
            // Each camera has a half 70 pixels wide; the frame starts one pixel inside the half of
            // the chosen one.
            int x = chosen == 0 ? 1 : 71;
            // With the focus the choice has a solid frame two pixels thick, without it a dotted
            // one, so it stays visible either way.
            if (focused) {
                c.Frame(x, 1, 68, 38, kWhite);
                c.Frame(x + 1, 2, 66, 36, kWhite);
            } else {
                c.DottedFrame(x, 1, 68, 38, kWhite);
            }
            int id = chosen == 0 ? (focused ? 1166 : 1167) : (focused ? 1168 : 1169);
            skin.Add(id, c);
        }
    }
    skin.Button(69, 22, 1501, 1500, 0, 1502, Label("Cancel"));
    skin.Button(69, 22, 1504, 1503, 0, 1505, Label("OK"));
}

void SourceDialogArt(Skin& skin) {
    Canvas samples(64, 45, kNavy), disk(64, 45, kNavy);
    // The pictures keep to the top: the dialog writes the source's name below them, from y 30.
    samples.Fill(14, 6, 36, 21, kYellow);
    // The folder's tab, overlapping the folder's top row so that no gap shows between them.
    samples.Fill(14, 3, 14, 4, kYellow);
    samples.Fill(19, 10, 26, 13, kLightBlue);
    disk.Fill(10, 6, 44, 20, kShadow);
    disk.Bevel(10, 6, 44, 20, true);
    disk.Fill(44, 18, 5, 3, kGreen);
    skin.Add(1400, samples);
    skin.Add(1401, disk);
    // Dark like the folder dialog's, under the white texts the dialog writes on it.
    Canvas bg(300, 80, kNavy);
    bg.Bevel(0, 0, 300, 80, true);
    skin.Add(1402, bg);
    skin.Button(70, 23, 1404, 1403, 0, 1405, Label("Cancel"));
    skin.Button(70, 23, 1407, 1406, 0, 1408, Label("OK"));
    // The two arrows start at columns 3 and 4, which makes them mirror images on a button 12
    // pixels wide.
    skin.Button(12, 19, 1410, 1409, 1411, 1412,
                [](Canvas& c, int o, uint8_t ink) { c.SideTriangle(3 + o, 9 + o, 4, true, ink); });
    skin.Button(12, 19, 1414, 1413, 1415, 1416,
                [](Canvas& c, int o, uint8_t ink) { c.SideTriangle(4 + o, 9 + o, 4, false, ink); });
}

}  // namespace

// The colours are picked so that a display of 256 colours shows each of them in its own hue:
// the greys of the status panel and the grid lines are grey in every standard 8-bit palette.
const Colour* SkinColours() {
    // Canvases store positions in this table, so its order must agree with the colour constants.
    // Entries are told apart by position, not by value: 64, 64, 64 stands at both 5 and 12.
    static const Colour table[kColourCount] = {
        {0, 0, 0},    {255, 255, 255}, {198, 198, 198}, {232, 232, 232}, {128, 128, 128}, {64, 64, 64},
        {255, 0, 0},  {72, 72, 72},    {160, 0, 0},     {16, 40, 112},   {40, 96, 200},   {150, 190, 240},
        {64, 64, 64}, {192, 192, 192}, {153, 153, 153}, {60, 60, 68},    {255, 200, 0},   {0, 160, 0},
    };
    return table;
}

namespace {

// The squared distance is enough for comparing; its largest value, 3 * 255 * 255 = 195075, fits an
// int easily.
int Distance(const Colour& a, int r, int g, int b) {
    return (a.red - r) * (a.red - r) + (a.green - g) * (a.green - g) + (a.blue - b) * (a.blue - b);
}

// Mixes the two colours by coverage and looks for the closest table entry. Black over white at 128
// mixes to 127, 127, 127 and takes the grey of 128. Red over the table's green at 128 mixes to
// 128, 80, 0, whose closest entry is 7424 away; that exceeds the limit of 1728, or 24 in each
// channel, so plain red is returned.
uint8_t Blend(uint8_t ground, uint8_t ink, int coverage) {
    // Full coverage needs no search, which also keeps black-and-white glyphs in pure ink, as their
    // pixels are either 0 or 255.
    if (coverage >= 255) return ink;
    const Colour* colours = SkinColours();
    const Colour& g = colours[ground];
    const Colour& k = colours[ink];
    const int r = g.red + (k.red - g.red) * coverage / 255;
    const int gr = g.green + (k.green - g.green) * coverage / 255;
    const int b = g.blue + (k.blue - g.blue) * coverage / 255;
    // Starting from the nearer of ink and ground means that another entry must be strictly closer
    // to replace it.
    int best = coverage >= 128 ? ink : ground;
    int bestDistance = Distance(colours[best], r, gr, b);
    auto neutral = [](const Colour& c) { return c.red == c.green && c.green == c.blue; };
    // Between two greys only greys may be chosen; a slightly blue entry such as 60, 60, 68 could
    // otherwise win and tint the edge.
    const bool greyOnGrey = neutral(g) && neutral(k);
    for (int i = 0; i < kColourCount; ++i) {
        if (greyOnGrey && !neutral(colours[i])) continue;
        const int d = Distance(colours[i], r, gr, b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // A colour far from the blend would tint the letter: keep to ink or ground then.
    if (bestDistance > 3 * 24 * 24) return coverage >= 128 ? ink : ground;
    return uint8_t(best);
}

}  // namespace

// The art functions use separate ids, so their order does not affect the result; if two shared an
// id, the later one would win.
std::vector<SkinImage> DrawSkin() {
    Skin skin;
    MainWindowArt(skin);
    MainButtonArt(skin);
    AboutArt(skin);
    ProfileArt(skin);
    FolderDialogArt(skin);
    SourceDialogArt(skin);
    return skin.Images();
}

// Expects width times height palette indices in `pixels`, top row first, and returns the complete
// file as bytes.
std::vector<uint8_t> EncodeBmp8(const SkinImage& image) {
    // BMP rows are padded to a multiple of four bytes: a width of 21 takes 24, and a width of 4
    // stays 4.
    const uint32_t stride = (uint32_t(image.width) + 3) / 4 * 4;
    const uint32_t pixelBytes = stride * uint32_t(image.height);
    // The pixels begin after the 14-byte file header, the 40-byte info header and four bytes per
    // palette colour; 18 colours give 126.
    const uint32_t offset = 14 + 40 + 4 * kColourCount;
    std::vector<uint8_t> out;
    // BMP numbers are stored low byte first, whatever the machine's own order.
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Written low byte first, this gives the letters BM that open the file.
    u16(0x4D42);
    u32(offset + pixelBytes);
    u32(0);
    u32(offset);
    u32(40);
    u32(uint32_t(image.width));
    // A positive height declares the rows to be stored bottom row first, as the loop at the end
    // writes them.
    u32(uint32_t(image.height));
    u16(1);
    u16(8);
    u32(0);  // BI_RGB
    u32(pixelBytes);
    // Pixels per metre, across and then down; 2835 is about 72 per inch.
    u32(2835);
    u32(2835);
    // States the palette's length. A 0 here would mean 256 entries, and readers would look for the
    // pixels' colours in a table of the wrong size.
    u32(kColourCount);
    u32(kColourCount);
    const Colour* colours = SkinColours();
    for (int i = 0; i < kColourCount; ++i) {
        // Palette entries are blue, green, red and a zero byte, the reverse of the order in
        // Colour.
        out.push_back(colours[i].blue);
        out.push_back(colours[i].green);
        out.push_back(colours[i].red);
        out.push_back(0);
    }
    // The canvas has its top row first and the file its bottom row first, so the rows are written
    // backwards. `row` must be signed, as the loop ends at -1.
    for (int row = image.height - 1; row >= 0; --row) {
        const uint8_t* line = image.pixels.data() + size_t(row) * image.width;
        out.insert(out.end(), line, line + image.width);
        // Adds the 0 to 3 padding bytes counted in the stride; without them the rows would no
        // longer match the sizes in the headers.
        out.insert(out.end(), stride - uint32_t(image.width), 0);
    }
    return out;
}

}  // namespace skingen
