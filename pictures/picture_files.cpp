// The TIFF file of a file transfer, and the writer the file transfer calls for JPEG and TIFF files.
#include <cstdlib>
#include <cstring>
#include <new>

#include "../base/bytes.h"
#include "output_file.h"
#include "picture_files.h"

namespace {

// TIFF field types, taking 2, 4 and 8 bytes per value. Values of more than four bytes in total are
// stored elsewhere, and the directory entry holds their offset.
enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

bool HasResolution(uint32_t dpi) { return dpi != kNoResolution && dpi != 0; }

// The staged bitmap's rows as TIFF pixels, top row first, red, green, blue.
bool WriteTiffFile(const StagedBitmap& staged, OutputFile* file) {
    std::vector<uint8_t> head;
    // Fails for an empty picture, so `rowBytes` below is never zero when it divides.
    if (!MakeTiffHead(staged.width, staged.height, staged.xResolution, staged.yResolution, &head)) return false;
    bool ok = WriteOutputFile(file, head.data(), head.size());
    const size_t rowBytes = size_t{staged.width} * 3;
    // Several rows per write: the file calls, not the copying, cost the time.
    const uint32_t rowsPerWrite = static_cast<uint32_t>(rowBytes >= (256u << 10) ? 1 : (256u << 10) / rowBytes);
    std::vector<uint8_t> rows(rowBytes * rowsPerWrite);
    for (uint32_t y = 0; ok && y < staged.height;) {
        uint32_t n = 0;
        // `y` runs over the whole picture and `n` over one write, so the last write may be
        // shorter: 200 rows at 87 per write go out as 87, 87 and 26. The rows are packed without
        // the bitmap's padding.
        for (; n < rowsPerWrite && y < staged.height; ++n, ++y)
            SwapRow(staged.rows + size_t{staged.height - 1 - y} * staged.stride, rows.data() + n * rowBytes,
                    staged.width);
        ok = WriteOutputFile(file, rows.data(), n * rowBytes);
    }
    return ok;
}

// The picture's JPEG file into `file`.
FileWriteWay WriteJpegFile(const StagedBitmap* staged, OutputFile* file) {
    // A copy, so that clearing OriginalJpeg below affects this write alone and leaves the shared
    // record as it was.
    StagedOriginRecord picture = StagedOrigin;
    uint8_t* original = nullptr;
    uint64_t originalSize = 0;
    // Without its file the picture is encoded from the staged bitmap.
    if (picture.OriginalJpeg &&
        (!ReadWholeFile(picture.OriginalPath, &original, &originalSize) || originalSize > UINT32_MAX))
        picture.OriginalJpeg = false;
    FileWriteWay way = FileWriteWay::Failed;
    std::vector<uint8_t> jpeg;
    // MakeJpegFile needs something to work from: a staged bitmap, or an original that was read and
    // needs no turning. The empty StagedBitmap is passed only in the second case.
    if (staged != nullptr || (picture.OriginalJpeg && picture.Rotation == 0))
        way = MakeJpegFile(picture, original, static_cast<uint32_t>(originalSize),
                           staged != nullptr ? *staged : StagedBitmap{}, &jpeg);
    free(original);
    if (way != FileWriteWay::Failed && !WriteOutputFile(file, jpeg.data(), jpeg.size())) way = FileWriteWay::Failed;
    return way;
}

FileWriteWay WriteFile(TW_UINT16 format, const char* path) {
    // Checked before the file is opened, so an unsupported format leaves it untouched.
    if (format != TWFF_TIFF && format != TWFF_JFIF) return FileWriteWay::Failed;
    OutputFile* file = OpenOutputFile(path);
    if (file == nullptr) return FileWriteWay::Failed;
    // An unturned camera JPEG is its own file: the staged bitmap is not needed.
    const bool copy = format == TWFF_JFIF && StagedOrigin.OriginalJpeg && StagedOrigin.Rotation == 0;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    StagedBitmap staged{};
    const bool read = !copy && ReadWholeFile(StagedImagePath, &bytes, &size) && ReadStagedBitmap(bytes, size, &staged);
    FileWriteWay way = FileWriteWay::Failed;
    if (format == TWFF_TIFF) {
        if (read && WriteTiffFile(staged, file)) way = FileWriteWay::Tiff;
    } else if (copy || read) {
        way = WriteJpegFile(read ? &staged : nullptr, file);
    }
    // Closing also cuts the file to its new length, so a failure here overrides a write that had
    // succeeded.
    if (!CloseOutputFile(file)) way = FileWriteWay::Failed;
    free(bytes);
    return way;
}

}  // namespace

// Builds everything that precedes the pixels: file header, one directory, the values too long for
// their entries and the strip tables. The caller must write the pixel rows directly after it,
// packed and top row first, because the strip offsets count on that.
bool MakeTiffHead(uint32_t width, uint32_t height, uint32_t xResolution, uint32_t yResolution,
                  std::vector<uint8_t>* head) {
    if (width == 0 || height == 0) return false;
    const uint64_t rowBytes = uint64_t{width} * 3;
    const uint64_t rowsPerStrip = rowBytes >= kTiffStripBytes ? 1 : kTiffStripBytes / rowBytes;
    const uint64_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    constexpr uint32_t kEntries = 15;
    // The directory ends at 8 + 2 + 180 + 4 = 194, which puts the bit depths at 194, the
    // resolutions at 202 and 210 and the strip tables at 218. BitsPerSample fills only 6 of its 8
    // bytes, which keeps the later offsets even.
    const uint32_t directoryEnd = 8 + 2 + kEntries * 12 + 4;
    const uint32_t bitsAt = directoryEnd;
    const uint32_t xAt = bitsAt + 8;
    const uint32_t yAt = xAt + 8;
    const uint32_t offsetsAt = yAt + 8;
    // With several strips, each needs a four-byte offset and a four-byte length; a single strip's
    // values fit in the entries themselves.
    const uint64_t arrays = strips > 1 ? strips * 8 : 0;
    const uint64_t pixelsAt = offsetsAt + arrays;
    // TIFF offsets are 32-bit, so the whole file must stay within that range. When a strip is one
    // row, the strip limit also bounds the height and keeps the 64-bit product from wrapping.
    // `head` is still unchanged on this failure.
    if (strips > 0xFFFFFF || pixelsAt + rowBytes * height > UINT32_MAX) return false;
    head->assign(static_cast<size_t>(pixelsAt), 0);
    std::vector<uint8_t>& b = *head;
    b[0] = b[1] = 'I';
    PutLe16(b, 2, 42);
    PutLe32(b, 4, 8);
    PutLe16(b, 8, kEntries);
    size_t at = 10;
    // Each call moves `at` on by 12 bytes. The calls must number exactly kEntries, so that `at`
    // ends at 190 for the closing link, and must go in ascending tag order, as TIFF requires.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        PutLe16(b, at, tag);
        PutLe16(b, at + 2, type);
        PutLe32(b, at + 4, count);
        if (type == kShort && count == 1) PutLe16(b, at + 8, value);
        else PutLe32(b, at + 8, value);
        at += 12;
    };
    // Both axes must be known; otherwise 1/1 is written for each with no unit, which states only
    // square pixels.
    const bool resolution = HasResolution(xResolution) && HasResolution(yResolution);
    const auto strip = static_cast<uint32_t>(strips);
    // Ten rows in strips of four make three strips, the last holding 10 - 2 * 4 = 2 rows.
    const auto lastRows = static_cast<uint32_t>(height - (strips - 1) * rowsPerStrip);
    entry(254, kLong, 1, 0);                       // NewSubfileType: the full picture
    entry(256, kLong, 1, width);                   // ImageWidth
    entry(257, kLong, 1, height);                  // ImageLength
    entry(258, kShort, 3, bitsAt);                 // BitsPerSample 8, 8, 8
    entry(259, kShort, 1, 1);                      // Compression: none
    entry(262, kShort, 1, 2);                      // PhotometricInterpretation: RGB
    entry(273, kLong, strip, strip > 1 ? offsetsAt : static_cast<uint32_t>(pixelsAt));  // StripOffsets
    entry(274, kShort, 1, 1);                      // Orientation: top row first, left column first
    entry(277, kShort, 1, 3);                      // SamplesPerPixel
    entry(278, kLong, 1, static_cast<uint32_t>(rowsPerStrip < height ? rowsPerStrip : height));  // RowsPerStrip
    entry(279, kLong, strip, strip > 1 ? offsetsAt + strip * 4 : static_cast<uint32_t>(rowBytes * height));
    entry(282, kRational, 1, xAt);                 // XResolution
    entry(283, kRational, 1, yAt);                 // YResolution
    entry(284, kShort, 1, 1);                      // PlanarConfiguration: chunky
    entry(296, kShort, 1, resolution ? 2 : 1);     // ResolutionUnit: inch, or none
    PutLe32(b, at, 0);                               // no further directory
    for (int i = 0; i < 3; ++i) PutLe16(b, bitsAt + 2 * i, 8);
    PutLe32(b, xAt, resolution ? xResolution : 1);
    PutLe32(b, xAt + 4, 1);
    PutLe32(b, yAt, resolution ? yResolution : 1);
    PutLe32(b, yAt + 4, 1);
    // All the offsets come first, then all the lengths: for three strips the offsets start at 218,
    // the lengths at 230 and the pixels at 242.
    for (uint32_t s = 0; strip > 1 && s < strip; ++s) {
        PutLe32(b, offsetsAt + 4 * s, static_cast<uint32_t>(pixelsAt + s * rowsPerStrip * rowBytes));
        PutLe32(b, offsetsAt + 4 * (strip + s),
              static_cast<uint32_t>((s + 1 < strip ? rowsPerStrip : lastRows) * rowBytes));
    }
    return true;
}

FileWriteWay WriteStagedPictureFile(TW_UINT16 format, const char* path) {
    // Called inside DS_Entry: nothing may escape it.
    try {
        return WriteFile(format, path);
    } catch (const std::bad_alloc&) {
        // The vectors behind the TIFF head, the row buffer and the JPEG throw when memory runs
        // out; the caller sees that as an ordinary failed write.
        return FileWriteWay::Failed;
    }
}
