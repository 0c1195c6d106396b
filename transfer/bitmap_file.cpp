// Bitmap headers, the packed-DIB plan, memory strips and the fixed image descriptions.
#include "bitmap_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <type_traits>
#include <cstring>
#include <vector>

#include "../base/bytes.h"
#include "capability_text.h"

namespace {

uint32_t ColoursForBitCount(uint16_t bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

bool KnownBitCount(uint16_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

TW_FIX32 Fix(const char* text) { return TextToFix32(text); }

// The machine's word, read and written lowest byte first; three words hold a whole number of
// three-byte pixels (four or eight).
static_assert(std::endian::native == std::endian::little, "the pixel words are little-endian");
using Word = std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>;
constexpr size_t kWordBytes = sizeof(Word);
constexpr size_t kBlockBytes = 3 * kWordBytes;

// Goes through memcpy because p need not be word-aligned.
Word LoadWord(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, kWordBytes);
    return v;
}
void StoreWord(uint8_t* p, Word v) { std::memcpy(p, &v, kWordBytes); }

// The bytes of word j of a block that are byte `slot` of their pixel (0 blue, 1 green, 2 red).
constexpr Word SlotMask(size_t j, size_t slot) {
    // j * kWordBytes + k is the byte's place in the block, and its remainder by 3 the colour. With
    // eight-byte words, word 0 has blue at bytes 0, 3 and 6, so its blue mask is
    // 0x00FF0000FF0000FF.
    Word mask = 0;
    for (size_t k = 0; k < kWordBytes; ++k)
        if ((j * kWordBytes + k) % 3 == slot) mask |= Word{0xFF} << (8 * k);
    return mask;
}
constexpr Word kBlue[3] = {SlotMask(0, 0), SlotMask(1, 0), SlotMask(2, 0)};
constexpr Word kGreen[3] = {SlotMask(0, 1), SlotMask(1, 1), SlotMask(2, 1)};
constexpr Word kRed[3] = {SlotMask(0, 2), SlotMask(1, 2), SlotMask(2, 2)};

// A block of blue-green-red pixels as red-green-blue: each blue byte takes the red byte two above
// it and each red byte the blue byte two below, across the words' edges within the block.
struct Block {
    Word w[3];
};
Block LoadSwapped(const uint8_t* p) {
    // Shifting by 16 moves a byte two places; kCarry brings in the two bytes from the neighbouring
    // word. With eight-byte words it is 48: the blue at byte 6 needs the red at byte 8, the lowest
    // of w1, and w1 << 48 puts it there. Word 0's reds and word 2's blues have their partners in
    // the same word.
    constexpr int kCarry = 8 * kWordBytes - 16;
    const Word w0 = LoadWord(p), w1 = LoadWord(p + kWordBytes), w2 = LoadWord(p + 2 * kWordBytes);
    return Block{{(w0 & kGreen[0]) | (((w0 >> 16) | (w1 << kCarry)) & kBlue[0]) | ((w0 << 16) & kRed[0]),
                  (w1 & kGreen[1]) | (((w1 >> 16) | (w2 << kCarry)) & kBlue[1]) |
                      (((w1 << 16) | (w0 >> kCarry)) & kRed[1]),
                  (w2 & kGreen[2]) | ((w2 >> 16) & kBlue[2]) | (((w2 << 16) | (w1 >> kCarry)) & kRed[2])}};
}
void StoreBlock(uint8_t* p, const Block& block) {
    for (size_t j = 0; j < 3; ++j) StoreWord(p + j * kWordBytes, block.w[j]);
}

// Puts row a in row b's place and b in a's (a and b may be the same row), exchanging the first and
// third byte of each three-byte pixel in the first `pixelBytes` bytes; the rest of the rows
// (their padding, or every byte of pixels of another size) moves unchanged.
void ExchangeRows(uint8_t* a, uint8_t* b, size_t rowBytes, size_t pixelBytes) {
    size_t i = 0;
    for (; i + kBlockBytes <= pixelBytes; i += kBlockBytes) {
        // Both blocks are loaded before either is stored, so that when a and b are the same row
        // each pixel is still swapped exactly once.
        const Block fromA = LoadSwapped(a + i), fromB = LoadSwapped(b + i);
        StoreBlock(a + i, fromB);
        StoreBlock(b + i, fromA);
    }
    for (; i + 3 <= pixelBytes; i += 3) {
        const uint8_t a0 = a[i], a1 = a[i + 1], a2 = a[i + 2];
        const uint8_t b0 = b[i], b1 = b[i + 1], b2 = b[i + 2];
        a[i] = b2;
        a[i + 1] = b1;
        a[i + 2] = b0;
        b[i] = a2;
        b[i + 1] = a1;
        b[i + 2] = a0;
    }
    // Carries on where the pixels ended, or from 0 when pixelBytes is 0, so that the whole row
    // then moves with its bytes in order.
    for (; i + kWordBytes <= rowBytes; i += kWordBytes) {
        const Word wa = LoadWord(a + i), wb = LoadWord(b + i);
        StoreWord(a + i, wb);
        StoreWord(b + i, wa);
    }
    for (; i < rowBytes; ++i) std::swap(a[i], b[i]);
}

}  // namespace

BmpInfoHeader ReadInfoHeader(const uint8_t* b) {
    BmpInfoHeader h;
    h.biSize = GetLe32(b);
    h.biWidth = static_cast<int32_t>(GetLe32(b + 4));
    h.biHeight = static_cast<int32_t>(GetLe32(b + 8));
    h.biPlanes = GetLe16(b + 12);
    h.biBitCount = GetLe16(b + 14);
    h.biCompression = GetLe32(b + 16);
    h.biSizeImage = GetLe32(b + 20);
    h.biXPelsPerMeter = GetLe32(b + 24);
    h.biYPelsPerMeter = GetLe32(b + 28);
    h.biClrUsed = GetLe32(b + 32);
    h.biClrImportant = GetLe32(b + 36);
    return h;
}

uint32_t PelsPerMeterOf(uint32_t dotsPerInch) {
    // 0xFFFFFFFF stands for none; a value past what the signed field holds is no resolution either.
    constexpr uint64_t kLargest = 0x7FFFFFFF;
    if (dotsPerInch == 0 || dotsPerInch == 0xFFFFFFFFu) return 0;
    // 39.3701 inches to the metre, scaled by 10000, with 5000 added to round to nearest: 300 dots
    // per inch give 118115300 / 10000 = 11811. The product passes 32 bits from 10910 dots per inch
    // on, hence uint64_t.
    const uint64_t pels = (uint64_t{dotsPerInch} * 393701 + 5000) / 10000;
    return pels > kLargest ? 0 : static_cast<uint32_t>(pels);
}

// The fields hold dots per inch on entry and pixels per metre on return, so run this once per
// header: a second pass would turn 11811 into 465000.
void UseApplicationResolution(BmpInfoHeader* header) {
    header->biXPelsPerMeter = PelsPerMeterOf(header->biXPelsPerMeter);
    header->biYPelsPerMeter = PelsPerMeterOf(header->biYPelsPerMeter);
}

// Makes the same change in place on a file's first bytes. The checks come before the write, so a
// false result leaves the bytes as they were.
bool UseApplicationResolution(uint8_t* head, size_t size) {
    if (size < kFileHeaderSize + kInfoHeaderSize || GetLe16(head) != kBitmapMagic) return false;
    uint8_t* info = head + kFileHeaderSize;
    BmpInfoHeader header = ReadInfoHeader(info);
    if (header.biSize != kInfoHeaderSize) return false;
    UseApplicationResolution(&header);
    WriteInfoHeader(header, info);
    return true;
}

void WriteInfoHeader(const BmpInfoHeader& h, uint8_t* b) {
    PutLe32(b, h.biSize);
    PutLe32(b + 4, static_cast<uint32_t>(h.biWidth));
    PutLe32(b + 8, static_cast<uint32_t>(h.biHeight));
    PutLe16(b + 12, h.biPlanes);
    PutLe16(b + 14, h.biBitCount);
    PutLe32(b + 16, h.biCompression);
    PutLe32(b + 20, h.biSizeImage);
    PutLe32(b + 24, h.biXPelsPerMeter);
    PutLe32(b + 28, h.biYPelsPerMeter);
    PutLe32(b + 32, h.biClrUsed);
    PutLe32(b + 36, h.biClrImportant);
}

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, rounded up to 4 units
// or 16 bytes. A negative width counts as 0.
uint32_t RowBytes(uint16_t bitCount, int32_t width) {
    uint64_t bits = static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width < 0 ? 0 : width);
    return static_cast<uint32_t>(((bits + 31) / 32) * 4);
}

// Works out, from the start of a bitmap file or a bare DIB, where colours and pixels lie and how
// large a packed block to build. The plan is filled in along the way, so use it only after a true
// result.
bool PlanDibLoad(const uint8_t* head, size_t size, DibPlan* plan) {
    if (size < kFileHeaderSize) return false;
    const bool fileHeader = GetLe16(head) == kBitmapMagic;
    const size_t infoAt = fileHeader ? kFileHeaderSize : 0;
    if (size < infoAt + kInfoHeaderSize) return false;
    const uint8_t* info = head + infoAt;
    const uint32_t headerSize = GetLe32(info);

    BmpInfoHeader h{};
    uint32_t colours = 0;
    if (headerSize == kCoreHeaderSize) {
        // The core header has 16-bit sizes and three-byte colours; its values are carried into an
        // info header, the form the plan describes.
        h.biSize = kInfoHeaderSize;
        h.biWidth = GetLe16(info + 4);
        h.biHeight = GetLe16(info + 6);
        h.biPlanes = GetLe16(info + 8);
        h.biBitCount = GetLe16(info + 10);
        colours = ColoursForBitCount(h.biBitCount);
        h.biClrUsed = colours;
        h.biClrImportant = colours;
        plan->colourEntrySize = 3;
    } else if (headerSize == kInfoHeaderSize) {
        h = ReadInfoHeader(info);
        colours = h.biClrUsed != 0 ? h.biClrUsed : ColoursForBitCount(h.biBitCount);
        plan->colourEntrySize = 4;
    } else {
        return false;
    }
    // Top-down bitmaps, which have a negative height, are refused here along with empty ones.
    if (h.biWidth <= 0 || h.biHeight <= 0 || !KnownBitCount(h.biBitCount) || colours > 256) return false;

    const uint64_t rows = static_cast<uint64_t>(h.biHeight) * RowBytes(h.biBitCount, h.biWidth);
    // The block holds every row its header promises: an image size too small for them, or none,
    // becomes the rows' size (rows the file lacks stay zero).
    if (h.biSizeImage < rows) {
        if (rows > kMaxDibBytes) return false;
        h.biSizeImage = static_cast<uint32_t>(rows);
    }
    if (h.biClrUsed == 0) h.biClrUsed = colours;

    plan->header = h;
    plan->colourCount = colours;
    // Uses the size of the header found in the source, not h.biSize, which for a core header is
    // already the larger one.
    plan->colourTableOffset = infoAt + headerSize;
    const uint32_t bfOffBits = fileHeader ? GetLe32(head + 10) : 0;
    // Without a stated offset the pixels follow the colour table: in a file with an info header
    // and 256 colours, at 14 + 40 + 1024 = 1078.
    plan->bitsOffset = bfOffBits != 0 ? bfOffBits
                                      : plan->colourTableOffset + uint64_t{colours} * plan->colourEntrySize;
    // Colours count four bytes each, whatever the source's entry size: 100 x 100 pixels of 8 bits
    // with 256 colours need 40 + 1024 + 10000 = 11064.
    plan->blockSize = kInfoHeaderSize + uint64_t{4} * colours + h.biSizeImage;
    return plan->blockSize <= kMaxDibBytes;
}

// Widens three-byte entries to four in the same buffer, which needs room for 4 * count bytes. It
// goes from last to first because entry 0's fourth byte falls on entry 1's blue. The locals are
// needed too: entry 1 is read from bytes 3 to 5 and written to 4 to 7.
void WidenCoreColours(uint8_t* table, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
        uint8_t blue = table[3 * i], green = table[3 * i + 1], red = table[3 * i + 2];
        table[4 * i] = blue;
        table[4 * i + 1] = green;
        table[4 * i + 2] = red;
        table[4 * i + 3] = 0;
    }
}

// Each size is tested before the bytes it covers are read. `header` is set once both headers are
// present, so also when the answer is BadInfoHeader.
StagedCheck CheckStagedHeaders(const uint8_t* bytes, size_t size, BmpInfoHeader* header) {
    if (size < kFileHeaderSize) return StagedCheck::ShortFileHeader;
    if (GetLe16(bytes) != kBitmapMagic) return StagedCheck::WrongType;
    if (size < kFileHeaderSize + kInfoHeaderSize) return StagedCheck::ShortInfoHeader;
    *header = ReadInfoHeader(bytes + kFileHeaderSize);
    if (header->biSize != kInfoHeaderSize) return StagedCheck::BadInfoHeader;
    return StagedCheck::Ok;
}

void FillImageInfo(const BmpInfoHeader& h, TW_IMAGEINFO* info) {
    // The low 16 bits go over unconverted as the whole part, so the header must still hold dots
    // per inch; after UseApplicationResolution 300 would read 11811.
    info->XResolution = TW_FIX32{static_cast<TW_INT16>(h.biXPelsPerMeter & 0xFFFF), 0};
    info->YResolution = TW_FIX32{static_cast<TW_INT16>(h.biYPelsPerMeter & 0xFFFF), 0};
    info->ImageWidth = h.biWidth;
    info->ImageLength = h.biHeight;
    info->BitsPerPixel = static_cast<TW_INT16>(h.biBitCount);
    info->Planar = 0;
    if (h.biCompression == 0) info->Compression = TWCP_NONE;
    for (TW_INT16& bits : info->BitsPerSample) bits = 0;
    if (h.biBitCount < 24) {
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = static_cast<TW_INT16>(h.biBitCount);
        info->PixelType = TWPT_PALETTE;
    } else {
        info->SamplesPerPixel = 3;
        for (int i = 0; i < 3; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(h.biBitCount / 3);
        info->PixelType = TWPT_RGB;
    }
}

// Strips run from the top of the picture and file rows from the bottom, so firstFileRow counts the
// rows below the strip. With 10 rows of 100 bytes and a 350-byte buffer, the calls give offsets 0,
// 3, 6, 9, rows 3, 3, 3, 1 and first file rows 7, 4, 1, 0. bytesPerRow must not be 0 and must stay
// the same between calls, as progress is kept in bytes.
MemStrip NextMemStrip(MemXferRecord& state, uint32_t height, uint32_t bytesPerRow, uint32_t length) {
    MemStrip strip{};
    const uint32_t rowsFit = length / bytesPerRow;
    const uint32_t rowsDone = state.BytesDelivered / bytesPerRow;
    const uint32_t rowsLeft = rowsDone >= height ? 0 : height - rowsDone;
    strip.YOffset = rowsDone;
    strip.Rows = std::min(rowsLeft, rowsFit);
    strip.BytesWritten = strip.Rows * bytesPerRow;
    state.BytesDelivered += strip.BytesWritten;
    // Set by the call after the last rows, which returns an empty strip. A buffer shorter than a
    // row also gives an empty strip, but without Done while rows remain.
    if (rowsLeft == 0) state.Done = true;
    strip.firstFileRow = rowsLeft - strip.Rows;
    return strip;
}

void ArrangeStrip(uint8_t* buffer, uint32_t rows, uint32_t bytesPerRow, uint32_t columns, uint16_t bitCount) {
    // Depths other than 24 give 0, so their rows change places with the bytes untouched.
    const size_t pixelBytes = bitCount == 24 ? std::min<size_t>(size_t{columns} * 3, bytesPerRow) : 0;
    // Row pairs from the outside in; the middle row of an odd strip is its own pair.
    for (uint32_t top = 0, bottom = rows; top < bottom; ++top) {
        // With 5 rows the pairs are 0 and 4, 1 and 3, 2 and 2; the middle row is visited because
        // its colours need exchanging too.
        --bottom;
        ExchangeRows(buffer + size_t{top} * bytesPerRow, buffer + size_t{bottom} * bytesPerRow, bytesPerRow,
                     pixelBytes);
    }
}

// Table entries are blue, green, red and a fourth byte that is not read; the channels take red
// first. Entries past NumColors are left as they were.
void FillPalette8(const uint8_t* table, uint32_t count, TW_PALETTE8* palette) {
    palette->NumColors = static_cast<TW_UINT16>(std::min<uint32_t>(count, 256));
    palette->PaletteType = TWPA_RGB;
    for (uint32_t i = 0; i < palette->NumColors; ++i) {
        palette->Colors[i].Index = static_cast<TW_UINT8>(i);
        palette->Colors[i].Channel1 = table[4 * i + 2];
        palette->Colors[i].Channel2 = table[4 * i + 1];
        palette->Colors[i].Channel3 = table[4 * i];
    }
}

void FillCieColor(TW_CIECOLOR* color) {
    static const char* const kMix[3][3] = {{"0.0", "0.1", "0.2"}, {"1.0", "1.1", "1.2"}, {"2.0", "2.1", "2.2"}};
    color->ColorSpace = TWPT_RGB;
    color->LowEndian = 0;
    color->DeviceDependent = 1;
    color->VersionNumber = 0;
    color->StageABC.Decode[0].StartIn = Fix("0.1");
    color->StageLMN.Decode[0].StartIn = Fix("1.1");
    // Both stages get the same matrix, where each value spells its row and column: [2][1] is 2.1.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            color->StageABC.Mix[i][j] = Fix(kMix[i][j]);
            color->StageLMN.Mix[i][j] = Fix(kMix[i][j]);
        }
    }
    color->WhitePoint = TW_CIEPOINT{Fix("4.4"), Fix("5.5"), Fix("6.6")};
    color->BlackPoint = TW_CIEPOINT{Fix("1.1"), Fix("5.5"), Fix("6.6")};
    color->WhitePaper = TW_CIEPOINT{Fix("1.1"), Fix("5.5"), Fix("6.6")};
    color->BlackInk = TW_CIEPOINT{Fix("1.1"), Fix("5.5"), Fix("6.6")};
    // The structure has room for one sample; more would write past the application's block.
    color->Samples[0] = Fix("99.99");
}

void FillImageLayout(TW_IMAGELAYOUT* layout) {
    // The second number counts 65536ths, so each edge is about 22.0005, not 22.33.
    const TW_FIX32 edge{22, 33};
    layout->Frame = TW_FRAME{edge, edge, edge, edge};
    layout->DocumentNumber = 4;
    layout->PageNumber = 88;
    layout->FrameNumber = 1;
}

// Expects an info already filled in and changes what differs in the written file: a picture that
// began as a one-component JPEG is reported as 8-bit grey.
void DescribeWrittenFile(TW_UINT16 format, const StagedOriginRecord& picture, TW_IMAGEINFO* info) {
    if (format != TWFF_JFIF) return;
    info->Compression = TWCP_JPEG;
    if (picture.OriginalJpeg && picture.OriginalComponents == 1) {
        for (TW_INT16& bits : info->BitsPerSample) bits = 0;
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = 8;
        info->BitsPerPixel = 8;
        info->PixelType = TWPT_GRAY;
    }
}

void FillPictureLayout(const BmpInfoHeader& header, TW_IMAGELAYOUT* layout) {
    constexpr uint32_t kLayoutDpi = 72;
    auto inches = [](int32_t pixels, uint32_t dpi) {
        // A resolution of 0 or 0xFFFF becomes 72, so 640 pixels then give 8.888889 inches, against
        // 2.133333 at 300.
        const uint32_t per = dpi == 0 || (dpi & 0xFFFF) == 0xFFFF ? kLayoutDpi : (dpi & 0xFFFF);
        const double value = pixels < 0 ? 0.0 : static_cast<double>(pixels) / per;
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", value);
        return TextToFix32(text);
    };
    const TW_FIX32 zero{0, 0};
    layout->Frame = TW_FRAME{zero, zero, inches(header.biWidth, header.biXPelsPerMeter),
                             inches(header.biHeight, header.biYPelsPerMeter)};
    layout->DocumentNumber = 1;
    layout->PageNumber = 1;
    layout->FrameNumber = 1;
}

// `read` answers a count, 0 at the end or a negative number on failure. Short reads are fine,
// since just the bytes got are passed on. An empty source succeeds without a call to `write`;
// after a failure the pieces already written stay.
bool CopyAllBytes(const std::function<long(uint8_t*, size_t)>& read,
                  const std::function<bool(const uint8_t*, size_t)>& write) {
    uint8_t piece[kFileCopyPiece];
    for (;;) {
        long got = read(piece, sizeof piece);
        if (got < 0) return false;
        if (got == 0) return true;
        if (!write(piece, static_cast<size_t>(got))) return false;
    }
}
