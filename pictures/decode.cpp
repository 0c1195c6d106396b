/*
 * Decodes a picture in memory and writes it as a 24-bit bitmap file, through one of two paths
 * chosen by the caller's mode. The JPEG path lets the codec produce a block of header and rows,
 * replaces the header, and expands palette rows to three bytes per pixel. The TIFF path first has
 * ReadTiffImage check the directory against the data size, then converts the strip row by row from
 * the bottom up. Both open the output file only after the picture has proved usable, and both
 * return 0 only if closing it succeeded as well.
 */
#include "decode.h"

#include <cstdlib>
#include <cstring>

#include "../base/progress.h"
#include "../camera/camera_ui.h"
#include "../source/source.h"
#include "bmp.h"
#include "jpeg_codec.h"
#include "output_file.h"

namespace {

constexpr uint32_t kDefaultDpi = 144;
constexpr uint32_t kDualGalleryDpi = 180;

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint32_t kTiffEntrySize = 12;

// The two bytes are most significant first: 0x00 0x48 gives 72.
uint32_t Density(const uint8_t* at) {
    const uint32_t value = (static_cast<uint32_t>(at[0]) << 8) | at[1];
    return value == 0 ? kNoResolution : value;
}

// A short or long value of an entry; false for other types.
bool EntryValue(const uint8_t* entry, bool bigEndian, uint32_t* value) {
    // An entry holds its tag at byte 0, type at 2, count at 4 and value at 8. A short fills only
    // the first two value bytes in either byte order, so reading four would give a wrong number in
    // a big-endian file.
    const uint32_t type = ReadTiffInteger(entry + 2, 2, bigEndian);
    if (type == 3) {
        *value = ReadTiffInteger(entry + 8, 2, bigEndian);
        return true;
    }
    if (type == 4) {
        *value = ReadTiffInteger(entry + 8, 4, bigEndian);
        return true;
    }
    return false;
}

int DecodeJpeg(const uint8_t* data, uint32_t size, const char* path) {
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    JpegResolution(data, size, DualGalleryFlag, &xDpi, &yDpi);
    JpegHandle handle = JpegOpen(data, size);
    if (handle == nullptr) return 1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    JpegGetInfo(handle, &width, &height, &bits, nullptr);
    BmpFileHeader fileHeader;
    BmpInfoHeader infoHeader;
    uint32_t blockSize = 0;
    uint8_t* block = nullptr;
    // The order matters: decoding starts only once the depth is one handled below and the headers
    // could be made.
    if ((bits != 8 && bits != 24) || !MakeBmpHeaders24(width, height, xDpi, yDpi, &fileHeader, &infoHeader) ||
        (block = JpegDecode(handle, &blockSize, nullptr, nullptr)) == nullptr) {
        JpegClose(handle);
        return 1;
    }
    OutputFile* file = OpenOutputFile(path);
    if (file == nullptr) {
        JpegClose(handle);
        return 1;
    }
    WriteOutputFile(file, &fileHeader, sizeof fileHeader);
    // The block begins with an info header. Overwriting it with the 24-bit one, which carries the
    // resolution, lets the colour branch write header and rows in one go.
    memcpy(block, &infoHeader, sizeof infoHeader);
    bool ok = true;
    if (bits == 8) {
        WriteOutputFile(file, block, sizeof infoHeader);
        uint8_t table[256 * 4];
        // The colour table follows the 40-byte info header, four bytes per entry. The first three
        // are blue, green and red, already in the order a 24-bit row needs, so the fourth is
        // dropped.
        memcpy(table, block + 40, sizeof table);
        const size_t stride8 = static_cast<size_t>(BmpStride(8, width));
        // The output row is padded and zeroed once, so its padding bytes stay zero. A width of 5
        // reads index rows of 8 bytes and writes colour rows of 16.
        auto* row = static_cast<uint8_t*>(calloc(1, infoHeader.biSizeImage / height));
        ok = row != nullptr;
        for (uint32_t y = 0; ok && y < height; ++y) {
            // The product is formed in 64 bits so that a tall picture cannot overflow it; the last
            // row reports exactly kProgressSteps.
            if (CameraProgressShown()) CameraShowProgress(static_cast<int16_t>((uint64_t{y} + 1) * kProgressSteps / height));
            const uint8_t* indices = block + kJpegBlockRows8 + y * stride8;
            for (uint32_t x = 0; x < width; ++x) memcpy(row + 3 * x, table + 4 * indices[x], 3);
            ok = WriteOutputFile(file, row, infoHeader.biSizeImage / height);
        }
        free(row);
    } else {
        if (CameraProgressShown()) CameraShowProgress(kProgressSteps);
        WriteOutputFile(file, block, blockSize);
    }
    // The close comes first in the condition so that it also happens after a failed write.
    ok = CloseOutputFile(file) && ok;
    // The handle stays open until here because the block obtained through it is read up to the
    // last write.
    JpegClose(handle);
    return ok ? 0 : 1;
}

int DecodeTiff(const uint8_t* data, uint32_t size, const char* path) {
    TiffImage image;
    if (!ReadTiffImage(data, size, &image)) return 1;
    BmpFileHeader fileHeader;
    BmpInfoHeader infoHeader;
    // Thumbnail bitmaps carry no resolution of their own.
    if (!MakeBmpHeaders24(image.width, image.height, 0, 0, &fileHeader, &infoHeader)) return 1;
    const size_t stride = infoHeader.biSizeImage / image.height;
    auto* row = static_cast<uint8_t*>(calloc(1, stride));
    if (row == nullptr) return 1;
    OutputFile* file = OpenOutputFile(path);
    if (file == nullptr) {
        free(row);
        return 1;
    }
    bool ok = WriteOutputFile(file, &fileHeader, sizeof fileHeader) &&
              WriteOutputFile(file, &infoHeader, sizeof infoHeader);
    // Rows in the strip are packed without padding, unlike those written: 5 colour pixels take 15
    // bytes here and 16 in the bitmap.
    const size_t rowBytes = static_cast<size_t>(image.width) * image.samples;
    // The strip has its top row first and the bitmap its bottom row, so y runs from height - 1
    // down to 0. Testing before decrementing keeps the unsigned counter from wrapping inside the
    // loop.
    for (uint32_t y = image.height; ok && y-- > 0;) {
        const uint8_t* from = data + image.pixelOffset + y * rowBytes;
        if (image.samples == 3)
            SwapRow(from, row, image.width);
        else
            GreyToColourRow(from, row, image.width);
        ok = WriteOutputFile(file, row, stride);
    }
    ok = CloseOutputFile(file) && ok;
    free(row);
    return ok ? 0 : 1;
}

}  // namespace

uint32_t ReadTiffInteger(const uint8_t* at, int count, bool bigEndian) {
    // The bytes 01 00 give 256 when bigEndian and 1 otherwise.
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (bigEndian)
            value = (value << 8) | at[i];
        else
            value |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

void JpegResolution(const uint8_t* data, uint32_t size, bool dualGallery, uint32_t* x, uint32_t* y) {
    // The size test comes first because bytes up to 17 are read. The JFIF name is looked for only
    // at byte 6, so a file with another segment in front gets the default.
    if (size >= 18 && data[0] == 0xFF && data[1] == 0xD8 && memcmp(data + 6, "JFIF", 4) == 0 && data[13] == 1) {
        *x = Density(data + 14);
        *y = Density(data + 16);
        return;
    }
    *x = *y = dualGallery ? kDualGalleryDpi : kDefaultDpi;
}

bool ReadTiffImage(const uint8_t* data, uint32_t size, TiffImage* image) {
    if (data == nullptr || size < 8) return false;
    const bool bigEndian = data[0] == 'M' && data[1] == 'M';
    // Held in 64 bits so that adding to an offset near the 32-bit limit cannot wrap past the size
    // checks below.
    const uint64_t directory = ReadTiffInteger(data + 4, 4, bigEndian);
    if (directory + 2 > size) return false;
    const uint32_t count = ReadTiffInteger(data + directory, 2, bigEndian);
    if (directory + 2 + uint64_t{count} * kTiffEntrySize > size) return false;
    bool haveWidth = false;
    bool haveHeight = false;
    bool haveStrip = false;
    *image = TiffImage{0, 0, 1, 0};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + directory + 2 + i * kTiffEntrySize;
        switch (ReadTiffInteger(entry, 2, bigEndian)) {
            case kTagImageWidth:
                // A repeated tag replaces the earlier result, including its success: a later entry
                // of an unsupported type makes the whole read fail.
                haveWidth = EntryValue(entry, bigEndian, &image->width);
                break;
            case kTagImageLength:
                haveHeight = EntryValue(entry, bigEndian, &image->height);
                break;
            case kTagBitsPerSample:
                // Bits per sample has one value per sample, so the entry's count, not its value,
                // tells grey from colour. Without this entry the picture counts as grey.
                image->samples = ReadTiffInteger(entry + 4, 4, bigEndian) == 1 ? 1 : 3;
                break;
            case kTagStripOffsets:
                haveStrip = EntryValue(entry, bigEndian, &image->pixelOffset);
                break;
            default:
                break;
        }
    }
    if (!haveWidth || !haveHeight || !haveStrip || image->width == 0 || image->height == 0) return false;
    // Checked before the subtraction below, which would otherwise wrap to a huge amount.
    if (image->pixelOffset > size) return false;
    const uint64_t available = size - image->pixelOffset;
    const uint64_t rowBytes = uint64_t{image->width} * image->samples;
    // Dividing avoids a product that could exceed 64 bits, and rowBytes is not zero since the
    // width is not. For 100 x 80 in colour, 24000 bytes hold 80 rows and pass; 23999 hold only 79
    // and fail.
    return rowBytes <= available && image->height <= available / rowBytes;
}

int DecodePictureToBmp(const uint8_t* data, uint32_t size, const char* path, int tiffMode) {
    if (data == nullptr || path == nullptr) return 1;
    return tiffMode != 0 ? DecodeTiff(data, size, path) : DecodeJpeg(data, size, path);
}
