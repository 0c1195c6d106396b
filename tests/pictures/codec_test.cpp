/*
 * Encodes small generated pictures and checks what the JPEG decoder makes of them. Each picture
 * goes through JpegOpen, then JpegDecode, and the handle is closed after the last read of the
 * block. A decoded block is a BMP info header, a grey table for 8-bit pictures, and the padded
 * rows. Damaged, oversized and null input must end in a null result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cardgen.h"
#include "bmp.h"
#include "jpeg_codec.h"

using cardgen::Bytes;

namespace {

TEST(JpegCodec, GreyPictureGivesAnEightBitBlockWithGreyTable) {
    const Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(641, 9, 1, 1), 641, 9, 1, {});
    JpegHandle handle = JpegOpen(jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    ASSERT_NE(handle, nullptr);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0;
    JpegGetInfo(handle, &width, &height, &bits, nullptr);
    EXPECT_EQ(width, 641u);
    EXPECT_EQ(height, 9u);
    EXPECT_EQ(bits, 8);
    uint32_t size = 0;
    const uint8_t* block = JpegDecode(handle, &size, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    // 40 bytes of header, 256 table entries of 4 bytes, and 9 rows of 641 bytes padded to 644:
    // 6860 in all.
    EXPECT_EQ(size, 40u + 1024 + 644 * 9);
    BmpInfoHeader info;
    memcpy(&info, block, sizeof info);
    EXPECT_EQ(+info.biBitCount, 8);
    EXPECT_EQ(+info.biWidth, 641);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(block[40 + 4 * i], i);
        EXPECT_EQ(block[40 + 4 * i + 3], 0);
    }
    JpegClose(handle);
}

TEST(JpegCodec, ColourPictureGivesBottomUpBlueGreenRedRows) {
    const Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(30, 20, 1, 3), 30, 20, 3, {});
    JpegHandle handle = JpegOpen(jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    ASSERT_NE(handle, nullptr);
    uint32_t size = 0;
    const uint8_t* block = JpegDecode(handle, &size, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    // 30 pixels take 90 bytes, padded to 92. A colour block has no table, so the rows follow the
    // header directly.
    EXPECT_EQ(size, 40u + 92 * 20);
    // The last stored row is the picture's top row; its first pixel is in the red corner.
    const uint8_t* top = block + 40 + 19 * 92;
    // The limits are loose because JPEG changes pixel values slightly.
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0], 60);
    JpegClose(handle);
}

TEST(JpegCodec, GarbageAndTruncatedFilesFailWithoutEndingTheProcess) {
    const Bytes good = cardgen::EncodeJpeg(cardgen::DrawPicture(64, 64, 1, 3), 64, 64, 3, {});
    std::vector<Bytes> bad = {Bytes{}, Bytes(3, 0xFF), Bytes(500, 0x41), Bytes(good.begin(), good.begin() + 20),
                              Bytes(good.begin(), good.begin() + good.size() - 200)};
    Bytes flipped = good;
    // Changes every seventh byte from 400 on but spares the last two, which hold the end marker.
    for (size_t i = 400; i < flipped.size() - 2; i += 7) flipped[i] ^= 0x5A;
    bad.push_back(flipped);
    for (const Bytes& file : bad) {
        JpegHandle handle = JpegOpen(file.data(), static_cast<uint32_t>(file.size()));
        // A file may be refused on opening or on decoding; both count as a pass.
        if (handle == nullptr) continue;
        uint32_t size = 0;
        EXPECT_EQ(JpegDecode(handle, &size, nullptr, nullptr), nullptr) << file.size();
        JpegClose(handle);
    }
}

TEST(JpegCodec, PictureLargerThanTheBlockLimitIsRefused) {
    Bytes jpeg = cardgen::EncodeJpeg(cardgen::DrawPicture(16, 16, 1, 3), 16, 16, 3, {});
    // Declare 30000 x 30000 pixels in the frame header.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the marker come two length bytes and one precision byte, then height and
            // width, high byte first. 30000 is 0x7530, stored as 0x75, 0x30.
            jpeg[i + 5] = jpeg[i + 7] = 30000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 30000 & 0xFF;
            break;
        }
    JpegHandle handle = JpegOpen(jpeg.data(), static_cast<uint32_t>(jpeg.size()));
    ASSERT_NE(handle, nullptr);
    uint32_t width = 0, height = 0;
    JpegGetInfo(handle, &width, &height, nullptr, nullptr);
    EXPECT_EQ(width, 30000u);
    uint32_t size = 0;
    // Opening needs only the header and succeeds; the pixels would take 30000 * 30000 * 3 = 2.7
    // billion bytes.
    EXPECT_EQ(JpegDecode(handle, &size, nullptr, nullptr), nullptr);
    JpegClose(handle);
}

TEST(JpegCodec, NullHandleIsHarmless) {
    uint32_t size = 0;
    EXPECT_EQ(JpegDecode(nullptr, &size, nullptr, nullptr), nullptr);
    JpegGetInfo(nullptr, &size, &size, nullptr, nullptr);
    JpegClose(nullptr);
}

}  // namespace
