// Bitmap files as the transfers read them: the packed-DIB plan, the staged-file
// checks, image information, memory strips, palette and the fixed descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bitmap_file.h"
#include "capability_text.h"

namespace {

// Stores the value low byte first, as bitmap headers do: 640 is 0x0280 and becomes 80 02. There is
// no bounds check, so `at` + 1 must lie inside `b`.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low byte first as well. Negative sizes come in already cast to unsigned, so a height of -10 is
// stored as F6 FF FF FF.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The first bytes of a bitmap file: optional file header, then a 40-byte info header.
std::vector<uint8_t> InfoHead(bool fileHeader, int32_t width, int32_t height, uint16_t bits, uint32_t sizeImage,
                              uint32_t clrUsed, uint32_t offBits = 0) {
    // The buffer has the same length with or without a file header, and what is not written below
    // stays zero, the compression field at `at` + 16 among them. Tests of short input pass a
    // smaller size instead of cutting the buffer.
    std::vector<uint8_t> b(kDibPlanBytes, 0);
    size_t at = 0;
    if (fileHeader) {
        b[0] = 'B';
        b[1] = 'M';
        // A zero offset stands for a file that does not say where its pixels start; the plan then
        // has to work it out from the headers and colour table.
        Put32(b, 10, offBits);
        // The file header takes 14 bytes, so the info header's fields move by that much; tests
        // that patch a field afterwards add the same 14.
        at = 14;
    }
    // The header's own size comes first and tells the kinds apart: 40 is the info header, 12 the
    // older core header.
    Put32(b, at, 40);
    Put32(b, at + 4, static_cast<uint32_t>(width));
    Put32(b, at + 8, static_cast<uint32_t>(height));
    Put16(b, at + 12, 1);
    Put16(b, at + 14, bits);
    Put32(b, at + 20, sizeImage);
    // 2835 pixels per metre is about 72 dots per inch (2835 x 0.0254).
    Put32(b, at + 24, 2835);
    Put32(b, at + 28, 2835);
    Put32(b, at + 32, clrUsed);
    return b;
}

// A row is 640 x 3 = 1920 bytes, already a multiple of four, so the image takes 480 x 1920 =
// 921600. The block to allocate is that plus the 40-byte info header; the 14 bytes of the file
// header are not part of a packed DIB.
TEST(DibPlan, TwentyFourBitWithFileHeaderFillsSizeAndColours) {
    auto head = InfoHead(true, 640, 480, 24, 0, 0, 54);
    DibPlan plan{};
    ASSERT_TRUE(PlanDibLoad(head.data(), head.size(), &plan));
    EXPECT_EQ(plan.header.biSizeImage, 480u * 1920);
    EXPECT_EQ(plan.header.biClrUsed, 0u);
    EXPECT_EQ(plan.colourCount, 0u);
    EXPECT_EQ(plan.bitsOffset, 54u);
    EXPECT_EQ(plan.blockSize, 40u + 480 * 1920);
}

// A header whose image size cannot hold its rows would hand an application a block it reads past.
TEST(DibPlan, ImageSizeTooSmallForTheRowsBecomesTheRowsSize) {
    // At one bit a pixel this width needs 6291460 bytes a row, and 1024 rows come to more than 32
    // bits can hold, while the header claims 12 bytes. The product has to be judged before it can
    // wrap.
    auto head = InfoHead(true, 0x03000011, 1024, 1, 12, 2, 62);
    DibPlan plan{};
    EXPECT_FALSE(PlanDibLoad(head.data(), head.size(), &plan)) << "rows far beyond what the source builds";
    // The stated 1000 bytes are below the 921600 the rows need, so the plan puts the rows' size in
    // its place and sizes the block by it.
    head = InfoHead(true, 640, 480, 24, 1000, 0, 54);
    ASSERT_TRUE(PlanDibLoad(head.data(), head.size(), &plan));
    EXPECT_EQ(plan.header.biSizeImage, 480u * 1920);
    EXPECT_EQ(plan.blockSize, 40u + 480 * 1920);
    head = InfoHead(true, 640, 480, 24, 480 * 1920 + 2, 0, 54);
    ASSERT_TRUE(PlanDibLoad(head.data(), head.size(), &plan));
    EXPECT_EQ(plan.header.biSizeImage, 480u * 1920 + 2) << "a larger size stays";
}

// A colour count of zero at 8 bits means the full 256 entries of four bytes, 1024 in all. Rows of
// 10 pixels are padded to 12 bytes, so three rows take 36.
TEST(DibPlan, WithoutFileHeaderTheBitsFollowTheColourTable) {
    auto head = InfoHead(false, 10, 3, 8, 0, 0);
    DibPlan plan{};
    ASSERT_TRUE(PlanDibLoad(head.data(), head.size(), &plan));
    EXPECT_EQ(plan.colourCount, 256u);
    EXPECT_EQ(plan.header.biClrUsed, 256u);
    EXPECT_EQ(plan.colourTableOffset, 40u);
    EXPECT_EQ(plan.colourEntrySize, 4u);
    EXPECT_EQ(plan.bitsOffset, 40u + 1024);
    EXPECT_EQ(plan.header.biSizeImage, 3u * 12);
    EXPECT_EQ(plan.blockSize, 40u + 1024 + 36);
}

// The five colours given win over the 16 that four bits allow, and the zero offset is replaced by
// the end of the table: 14 + 40 + 5 x 4 = 74.
TEST(DibPlan, FileHeaderWithoutOffsetAndAGivenColourCount) {
    auto head = InfoHead(true, 4, 4, 4, 0, 5, 0);
    DibPlan plan{};
    ASSERT_TRUE(PlanDibLoad(head.data(), head.size(), &plan));
    EXPECT_EQ(plan.colourCount, 5u);
    EXPECT_EQ(plan.bitsOffset, 14u + 40 + 20);
}

// The core header has 16-bit sizes and three-byte colours, yet the plan describes the image with a
// 40-byte info header. Offsets still refer to the file: the table starts at 14 + 12 = 26 and the
// bits at 26 + 2 x 3 = 32. Fields the core header lacks, such as the resolution, come out as zero.
TEST(DibPlan, CoreHeaderBecomesAnInfoHeader) {
    std::vector<uint8_t> head(kDibPlanBytes, 0);
    head[0] = 'B';
    head[1] = 'M';
    Put32(head, 14, 12);
    Put16(head, 18, 33);  // width
    Put16(head, 20, 2);   // height
    Put16(head, 22, 1);
    Put16(head, 24, 1);  // bits
    DibPlan plan{};
    ASSERT_TRUE(PlanDibLoad(head.data(), head.size(), &plan));
    EXPECT_EQ(plan.header.biSize, 40u);
    EXPECT_EQ(plan.header.biWidth, 33);
    EXPECT_EQ(plan.header.biHeight, 2);
    EXPECT_EQ(plan.header.biBitCount, 1);
    EXPECT_EQ(plan.header.biCompression, 0u);
    EXPECT_EQ(plan.header.biXPelsPerMeter, 0u);
    EXPECT_EQ(plan.header.biClrUsed, 2u);
    EXPECT_EQ(plan.header.biClrImportant, 2u);
    EXPECT_EQ(plan.colourEntrySize, 3u);
    EXPECT_EQ(plan.colourTableOffset, 26u);
    EXPECT_EQ(plan.bitsOffset, 32u);
    EXPECT_EQ(plan.header.biSizeImage, 2u * 8);  // 33 one-bit pixels take 8 bytes a row
}

TEST(DibPlan, FilesThatCannotBeLoadedSafelyAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
    } cases[] = {
        {"zero width", InfoHead(true, 0, 10, 24, 0, 0)},
        {"negative height", InfoHead(true, 10, -10, 24, 0, 0)},
        {"odd bit count", InfoHead(true, 10, 10, 7, 0, 0)},
        {"colour count over 256", InfoHead(true, 10, 10, 8, 0, 300)},
        {"image size over the bound", InfoHead(true, 10, 10, 24, 0xFFFFFFF0u, 0)},
        {"rows over the bound", InfoHead(true, 100000, 100000, 32, 0, 0)},
    };
    // The heads differ from loadable ones in the field named by `what`. The last one needs 400000
    // x 100000 bytes, far past 32 bits, though its stated image size is zero.
    for (auto& c : cases) {
        DibPlan plan{};
        EXPECT_FALSE(PlanDibLoad(c.head.data(), c.head.size(), &plan)) << c.what;
    }
    auto head = InfoHead(true, 10, 10, 24, 0, 0);
    Put32(head, 14, 64);  // unknown header size
    DibPlan plan{};
    EXPECT_FALSE(PlanDibLoad(head.data(), head.size(), &plan));
    auto good = InfoHead(true, 10, 10, 24, 0, 0);
    // 13 bytes are one short of the file header and 53 one short of both headers. 54 are enough,
    // because a 24-bit image needs no colour table to be planned.
    EXPECT_FALSE(PlanDibLoad(good.data(), 13, &plan));
    EXPECT_FALSE(PlanDibLoad(good.data(), 53, &plan));
    EXPECT_TRUE(PlanDibLoad(good.data(), 54, &plan));
}

// Three-byte entries gain a zero fourth byte within the same buffer, which therefore needs room
// for four bytes an entry. Working from the front would overwrite the 4 that begins the second
// entry before it was read, so the order of the moves matters.
TEST(DibPlan, CoreColoursWidenInPlace) {
    std::vector<uint8_t> table = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0};
    WidenCoreColours(table.data(), 2);
    EXPECT_EQ(table, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
}

// One good head is spoiled in one way at a time, so that the result names the check that failed.
// The lengths 13 and 53 fall just short of the file header and of the info header after it.
TEST(StagedHeaders, EachFailureOfTheImageInfoChecks) {
    BmpInfoHeader header{};
    auto good = InfoHead(true, 640, 480, 24, 0, 0, 54);
    EXPECT_EQ(CheckStagedHeaders(good.data(), 13, &header), StagedCheck::ShortFileHeader);
    EXPECT_EQ(CheckStagedHeaders(good.data(), 53, &header), StagedCheck::ShortInfoHeader);
    auto other = good;
    other[0] = 'X';
    EXPECT_EQ(CheckStagedHeaders(other.data(), other.size(), &header), StagedCheck::WrongType);
    auto core = good;
    // A core header, which PlanDibLoad accepts, is refused here: image information is taken from a
    // 40-byte header.
    Put32(core, 14, 12);
    EXPECT_EQ(CheckStagedHeaders(core.data(), core.size(), &header), StagedCheck::BadInfoHeader);
    EXPECT_EQ(CheckStagedHeaders(good.data(), good.size(), &header), StagedCheck::Ok);
}

TEST(ImageInfo, TwentyFourAndEightBitImages) {
    BmpInfoHeader header{};
    auto rgb = InfoHead(true, 640, 480, 24, 0, 0, 54);
    ASSERT_EQ(CheckStagedHeaders(rgb.data(), rgb.size(), &header), StagedCheck::Ok);
    TW_IMAGEINFO info;
    // The pattern shows which fields get written: the zeros expected below in the unused samples
    // and in Planar cannot be left over from the start.
    std::memset(&info, 0x55, sizeof info);
    FillImageInfo(header, &info);
    // The header's pixels per metre arrive as the whole part, unconverted; 2835 is not turned into
    // dots per inch.
    EXPECT_EQ(info.XResolution.Whole, 2835);
    EXPECT_EQ(info.XResolution.Frac, 0);
    EXPECT_EQ(info.YResolution.Whole, 2835);
    EXPECT_EQ(info.ImageWidth, 640);
    EXPECT_EQ(info.ImageLength, 480);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    const TW_INT16 rgbSamples[8] = {8, 8, 8, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(info.BitsPerSample, rgbSamples, sizeof rgbSamples), 0);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.Compression, TWCP_NONE);
    EXPECT_EQ(info.Planar, 0);

    auto palette = InfoHead(true, 10, 10, 8, 0, 0);
    Put32(palette, 14 + 16, 1);  // a compressed bitmap: the application's field stays
    ASSERT_EQ(CheckStagedHeaders(palette.data(), palette.size(), &header), StagedCheck::Ok);
    // A marker value that must survive the call: Compression is set for an uncompressed bitmap and
    // left alone for this one.
    info.Compression = 0x4444;
    FillImageInfo(header, &info);
    EXPECT_EQ(info.SamplesPerPixel, 1);
    const TW_INT16 paletteSamples[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(info.BitsPerSample, paletteSamples, sizeof paletteSamples), 0);
    EXPECT_EQ(info.PixelType, TWPT_PALETTE);
    EXPECT_EQ(info.Compression, 0x4444);
}

// A 2048-byte buffer holds one row of 1920, so 480 calls bring rows. Call 481 gets an empty strip,
// which sets Done, and call 482 finds Done set and ends the transfer.
TEST(MemStrips, SixHundredFortyByFourEightyWithA2048ByteBufferTakes482Calls) {
    MemXferRecord state{false, 0, 0};
    const uint32_t stride = RowBytes(24, 640);
    ASSERT_EQ(stride, 1920u);
    int calls = 0;
    uint32_t expectedY = 0;
    for (;;) {
        ++calls;
        if (state.Done) break;  // the call that answers TWRC_XFERDONE
        MemStrip strip = NextMemStrip(state, 480, stride, 2048);
        if (strip.Rows == 0) {
            EXPECT_TRUE(state.Done);
            EXPECT_EQ(strip.BytesWritten, 0u);
            continue;
        }
        EXPECT_EQ(strip.Rows, 1u);
        EXPECT_EQ(strip.BytesWritten, 1920u);
        EXPECT_EQ(strip.YOffset, expectedY);
        // The file keeps its bottom row first, so the strip at the top of the picture begins at
        // file row 479 and the last one at row 0.
        EXPECT_EQ(strip.firstFileRow, 479 - expectedY);  // top of the picture first
        ++expectedY;
    }
    EXPECT_EQ(calls, 482);
    EXPECT_EQ(state.BytesDelivered, 480u * 1920);
}

// 50 bytes hold four whole rows of 12, so ten rows go out as 4, 4 and 2. The strip's place in the
// file is height - YOffset - Rows: 10 - 0 - 4 = 6, then 10 - 4 - 4 = 2, then 10 - 8 - 2 = 0.
TEST(MemStrips, SeveralRowsPerStripAndAShortLastOne) {
    MemXferRecord state{false, 0, 0};
    const uint32_t stride = 12;
    MemStrip first = NextMemStrip(state, 10, stride, 50);
    EXPECT_EQ(first.Rows, 4u);
    EXPECT_EQ(first.firstFileRow, 6u);
    MemStrip second = NextMemStrip(state, 10, stride, 50);
    EXPECT_EQ(second.YOffset, 4u);
    EXPECT_EQ(second.firstFileRow, 2u);
    MemStrip third = NextMemStrip(state, 10, stride, 50);
    EXPECT_EQ(third.Rows, 2u);
    EXPECT_EQ(third.firstFileRow, 0u);
    // Handing over the last rows does not finish the transfer; Done comes with the empty strip
    // after them.
    EXPECT_FALSE(state.Done);
    MemStrip empty = NextMemStrip(state, 10, stride, 50);
    EXPECT_EQ(empty.Rows, 0u);
    EXPECT_TRUE(state.Done);
}

TEST(MemStrips, ArrangedTopRowFirstInRedGreenBlueOrder) {
    // Two rows of two pixels, read bottom row first, in blue-green-red order.
    std::vector<uint8_t> strip = {1, 2, 3, 4, 5, 6, 0, 0,  // bottom row and its padding
                                  7, 8, 9, 10, 11, 12, 0, 0};
    // The arguments after the data are rows, stride, width and bits. The rows change places, and
    // within a 24-bit pixel the first and third bytes do; the two padding bytes stay at the row's
    // end.
    ArrangeStrip(strip.data(), 2, 8, 2, 24);
    EXPECT_EQ(strip, (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));
    // At 8 bits a byte is a palette index, so the rows are flipped and their bytes keep their
    // order.
    std::vector<uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ArrangeStrip(eight.data(), 3, 4, 4, 8);
    EXPECT_EQ(eight, (std::vector<uint8_t>{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
}

// Every width's whole words, the pixels left over after them and the row padding, for odd and
// even strips: each byte lands where the flip and the red-blue exchange put it, padding unchanged.
TEST(MemStrips, ArrangedForEveryWidthPaddingAndStripHeight) {
    struct Case {
        uint16_t bits;
        std::vector<uint32_t> widths;
    };
    const Case cases[] = {
        {24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 17, 641, 1600}}, {8, {1, 3, 5, 641}}, {32, {1, 3}}};
    for (const Case& c : cases) {
        for (uint32_t width : c.widths) {
            const uint32_t stride = RowBytes(c.bits, static_cast<int32_t>(width));
            // Zero rows must be harmless. With an odd count the middle row keeps its place but
            // still needs its red and blue exchanged.
            for (uint32_t rows = 0; rows <= 5; ++rows) {
                std::vector<uint8_t> strip(size_t{stride} * rows);
                // Steps of 7 go through all 256 byte values before repeating, so a byte taken from
                // a neighbouring position shows up as a difference.
                for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 7 + 1);
                const std::vector<uint8_t> read = strip;
                ArrangeStrip(strip.data(), rows, stride, width, c.bits);
                for (uint32_t r = 0; r < rows; ++r) {
                    // Row r of the result comes from the row as far from the other end of the
                    // strip as it was read.
                    const uint8_t* from = read.data() + size_t{rows - 1 - r} * stride;
                    for (uint32_t j = 0; j < stride; ++j) {
                        uint32_t k = j;
                        // Mirrors the byte within its pixel: j = 3, 4, 5 read from 5, 4, 3. From 3
                        // x width on the bytes are padding and keep their index, as do the bytes
                        // of the other depths.
                        if (c.bits == 24 && j < 3 * width) k = j - j % 3 + 2 - j % 3;
                        ASSERT_EQ(strip[size_t{r} * stride + j], from[k])
                            << c.bits << "-bit, width " << width << ", rows " << rows << ", row " << r
                            << ", byte " << j;
                    }
                }
            }
        }
    }
}

// 641 x 3 = 1923 bytes go up to 1924, and 33 bits need 5 bytes, padded to 8. The 4800 bytes of
// 1600 pixels are already a multiple of four and gain nothing.
TEST(RowBytes, PaddedToFourBytes) {
    EXPECT_EQ(RowBytes(24, 641), 1924u);
    EXPECT_EQ(RowBytes(1, 33), 8u);
    EXPECT_EQ(RowBytes(8, 1), 4u);
    EXPECT_EQ(RowBytes(24, 1600), 4800u);
}

TEST(Palette, RedGreenBlueFromBlueGreenRedEntries) {
    std::vector<uint8_t> table(4 * 256);
    // The three ramps differ, so exchanged channels are noticed: entry 200 holds blue 200, green
    // 55 and red 100, and must come out as 100, 55, 200.
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = static_cast<uint8_t>(i);            // blue
        table[4 * i + 1] = static_cast<uint8_t>(255 - i);  // green
        table[4 * i + 2] = static_cast<uint8_t>(i / 2);    // red
    }
    TW_PALETTE8 palette{};
    FillPalette8(table.data(), 256, &palette);
    EXPECT_EQ(palette.NumColors, 256);
    EXPECT_EQ(palette.PaletteType, TWPA_RGB);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette.Colors[i].Index, i);
        EXPECT_EQ(palette.Colors[i].Channel1, i / 2);
        EXPECT_EQ(palette.Colors[i].Channel2, 255 - i);
        EXPECT_EQ(palette.Colors[i].Channel3, i);
    }
    FillPalette8(table.data(), 0, &palette);
    EXPECT_EQ(palette.NumColors, 0);
}

// Compares against the text put through TextToFix32, so both sides carry the same rounding of
// fractions such as 0.1, which have no exact binary form.
bool SameFix(TW_FIX32 fix, const char* text) {
    TW_FIX32 want = TextToFix32(text);
    return fix.Whole == want.Whole && fix.Frac == want.Frac;
}

TEST(CieColor, EveryFixedValueAndOnlyTheDeclaredSample) {
    // The three values directly after the structure catch a write that goes on past its single
    // sample.
    struct Room {
        TW_CIECOLOR color;
        TW_FIX32 beyond[3];
    } room;
    std::memset(&room, 0x77, sizeof room);
    FillCieColor(&room.color);
    const TW_CIECOLOR& c = room.color;
    EXPECT_EQ(c.ColorSpace, TWPT_RGB);
    EXPECT_EQ(c.LowEndian, 0);
    EXPECT_EQ(c.DeviceDependent, 1);
    // EXPECT_EQ takes its arguments by reference; the unary plus gives it a copied value instead
    // of the field, which may be packed off its natural alignment.
    EXPECT_EQ(+c.VersionNumber, 0);
    EXPECT_TRUE(SameFix(c.StageABC.Decode[0].StartIn, "0.1"));
    EXPECT_TRUE(SameFix(c.StageLMN.Decode[0].StartIn, "1.1"));
    const char* mix[3][3] = {{"0.0", "0.1", "0.2"}, {"1.0", "1.1", "1.2"}, {"2.0", "2.1", "2.2"}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(SameFix(c.StageABC.Mix[i][j], mix[i][j]));
            EXPECT_TRUE(SameFix(c.StageLMN.Mix[i][j], mix[i][j]));
        }
    }
    EXPECT_TRUE(SameFix(c.WhitePoint.X, "4.4") && SameFix(c.WhitePoint.Y, "5.5") && SameFix(c.WhitePoint.Z, "6.6"));
    for (const TW_CIEPOINT* p : {&c.BlackPoint, &c.WhitePaper, &c.BlackInk})
        EXPECT_TRUE(SameFix(p->X, "1.1") && SameFix(p->Y, "5.5") && SameFix(p->Z, "6.6"));
    EXPECT_TRUE(SameFix(c.Samples[0], "99.99"));
    // Fields outside the table are left as they were.
    EXPECT_EQ(c.StageABC.Decode[0].BreakIn.Whole, 0x7777);
    EXPECT_EQ(c.StageABC.Decode[1].StartIn.Whole, 0x7777);
    // Nothing is written past the structure's one declared sample.
    EXPECT_EQ(room.beyond[0].Whole, 0x7777);
    EXPECT_EQ(room.beyond[2].Frac, 0x7777);
}

TEST(ImageLayout, FixedValues) {
    TW_IMAGELAYOUT layout{};
    FillImageLayout(&layout);
    // Frac counts 65536ths, so an edge of 22 and 33 is about 22.0005, not 22.33.
    for (const TW_FIX32* edge : {&layout.Frame.Left, &layout.Frame.Top, &layout.Frame.Right, &layout.Frame.Bottom}) {
        EXPECT_EQ(edge->Whole, 22);
        EXPECT_EQ(edge->Frac, 33);
    }
    EXPECT_EQ(layout.DocumentNumber, 4u);
    EXPECT_EQ(layout.PageNumber, 88u);
    EXPECT_EQ(layout.FrameNumber, 1u);
}

TEST(FileCopy, ByteForByteInPiecesAndWriteErrorsAreNoticed) {
    std::vector<uint8_t> source(5000);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
    size_t at = 0;
    // Returns the bytes given, fewer at the end and then 0, which ends the copy. `at` is captured
    // by reference, so setting it back to 0 lets the same reader run again.
    auto reader = [&](uint8_t* bytes, size_t size) -> long {
        size_t n = std::min(size, source.size() - at);
        std::memcpy(bytes, source.data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
    std::vector<uint8_t> target;
    std::vector<size_t> pieces;
    ASSERT_TRUE(CopyAllBytes(reader, [&](const uint8_t* bytes, size_t size) {
        target.insert(target.end(), bytes, bytes + size);
        pieces.push_back(size);
        return true;
    }));
    EXPECT_EQ(target, source);
    // 5000 bytes pass through in pieces of at most 2040: 2040 + 2040 + 920.
    EXPECT_EQ(pieces, (std::vector<size_t>{2040, 2040, 920}));

    // Without the rewind the reader would be at its end, and no write would take place to fail.
    at = 0;
    int writes = 0;
    EXPECT_FALSE(CopyAllBytes(reader, [&](const uint8_t*, size_t) { return ++writes < 2; }));
    EXPECT_EQ(writes, 2);  // the copy stops at the failed write
    // A reader that answers -1 has failed, which must not be taken for the end of the file.
    EXPECT_FALSE(CopyAllBytes([](uint8_t*, size_t) -> long { return -1; },
                              [](const uint8_t*, size_t) { return true; }));
}

}  // namespace
