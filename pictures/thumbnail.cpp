/*
 * Turns a picture's thumbnail file into four pixel buffers, one per rotation, and takes the camera
 * model's name on the way. BuildThumbnail tries the cache first and then the camera's file; the
 * bytes it gets are decoded into the working file at tmpPath. FillBuffers reads that file back for
 * the upright buffer and derives the other three from it in memory. A thumbnail that cannot be
 * read or decoded still counts as built, with zero-filled buffers; only unfit headers or a failed
 * allocation give false.
 */
#include "thumbnail.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../camera/files.h"
#include "decode.h"
#include "dither.h"
#include "heap_block.h"
#include "output_file.h"
#include "rotate.h"

namespace {

// Bytes a header's pixels take: its stride times its rows.
uint32_t PixelBytes(const BmpInfoHeader& header) {
    // Width and height must be positive here, since the casts would turn a negative one into a
    // huge count.
    return static_cast<uint32_t>(BmpStride(header.biBitCount, static_cast<uint32_t>(header.biWidth)) *
                                 static_cast<uint32_t>(header.biHeight));
}

// Builds the key from the record alone. BuildThumbnail passes size 0 to look an entry up before
// the size is known, and the real size to keep one.
ThumbnailCacheKey KeyOf(const PictureRecord& record, uint32_t model, uint32_t size) {
    char path[kPathSize + kPictureNameSize];
    ThumbnailPath(record, path, sizeof path);
    return MakeCacheKey(model, path, size, record.timeKeyHigh, record.timeKeyLow);
}

// A name longer than the record's field is cut, and the field still ends in a zero.
void CopyModel(PictureRecord* record, const char* model) {
    snprintf(record->modelName, sizeof record->modelName, "%s", model);
}

// A TIFF thumbnail's model name through the image library, which reads the thumbnail from a file.
void TakePropertiesModel(PictureRecord* record, const uint8_t* data, uint32_t size, const ThumbnailSetup& setup) {
    const char* path = setup.propertiesPath;
    if (setup.readProperties == nullptr || path == nullptr) return;
    OutputFile* out = OpenOutputFile(path);
    if (out == nullptr) return;
    WriteOutputFile(out, data, size);
    // A file that did not close properly is not handed to the reader, so the record keeps the
    // model name it had.
    if (!CloseOutputFile(out)) return;
    char model[kPathSize] = {};
    if (setup.readProperties(path, model, sizeof model)) CopyModel(record, model);
}

// The decoded thumbnail's pixels into the rotation 0 buffer: dithered on a palette display, copied
// otherwise; rows and pixels outside the 80 x 60 buffer are left out.
void FillUpright(const uint8_t* bmp, uint64_t size, const ThumbnailSetup& setup, uint8_t* upright) {
    if (size < kBmpHeadersSize) return;
    BmpInfoHeader decoded;
    memcpy(&decoded, bmp + sizeof(BmpFileHeader), sizeof decoded);
    // A negative height, which marks a top-down bitmap, is refused: the copy below takes both
    // bitmaps as bottom row first.
    if (decoded.biBitCount != 24 || decoded.biWidth <= 0 || decoded.biHeight <= 0) return;
    const uint64_t stride = BmpStride(24, static_cast<uint32_t>(decoded.biWidth));
    const uint64_t pixels = stride * static_cast<uint32_t>(decoded.biHeight);
    // The rows must fit both the header's own image size and the bytes read, or the copies below
    // would run past the buffer. A biSizeImage of 0, which the format allows for uncompressed
    // pixels, is refused too.
    if (pixels > decoded.biSizeImage || kBmpHeadersSize + pixels > size) return;
    const uint8_t* rows = bmp + kBmpHeadersSize;
    const BmpInfoHeader& target = setup.landscape;
    if (setup.paletteDisplay) {
        if (setup.ditherTable == nullptr) return;
        // The ditherer gets a header whose image size is exactly stride times rows, without any
        // surplus bytes the file's header counted.
        BmpInfoHeader source = decoded;
        source.biSizeImage = static_cast<uint32_t>(pixels);
        DitherRows(setup.ditherTable, rows, upright, source, target);
        return;
    }
    // Row 0 is the bottom row in both, so a small thumbnail lands at the bottom left and the rest
    // stays 0. One of 160 x 120 gives its bottom 60 rows and their left 80 pixels: 240 bytes taken
    // from each row of 480.
    const uint64_t targetStride = BmpStride(24, static_cast<uint32_t>(target.biWidth));
    const int32_t height = std::min(decoded.biHeight, target.biHeight);
    const uint64_t rowBytes = 3 * static_cast<uint64_t>(std::min(decoded.biWidth, target.biWidth));
    for (int32_t y = 0; y < height; ++y)
        memcpy(upright + static_cast<uint64_t>(y) * targetStride, rows + static_cast<uint64_t>(y) * stride, rowBytes);
}

// The four zero-filled rotation buffers, and when the thumbnail decoded, its turns from the "TMP" file.
bool FillBuffers(PictureRecord* record, const ThumbnailSetup& setup, bool decoded) {
    // Rotations 0 and 2 are landscape, 1 and 3 portrait.
    const BmpInfoHeader* headers[4] = {&setup.landscape, &setup.portrait, &setup.landscape, &setup.portrait};
    // All four are replaced before any is checked, so after a failed allocation each slot holds a
    // new buffer or null and no freed pointer is left in the record. The slots must hold null or
    // malloc'd memory on entry.
    for (int r = 0; r < 4; ++r) {
        free(record->thumbnails[r]);
        // At least one byte is asked for, because calloc may answer null for zero bytes and that
        // would look like a failure.
        record->thumbnails[r] = static_cast<uint8_t*>(calloc(1, std::max<uint32_t>(1, PixelBytes(*headers[r]))));
    }
    for (int r = 0; r < 4; ++r)
        if (record->thumbnails[r] == nullptr) return false;
    if (!decoded) return true;

    uint8_t* bmp = nullptr;
    uint64_t bmpSize = 0;
    // An unreadable working file is no failure: the buffers stay zero-filled.
    if (!ReadWholeFile(setup.tmpPath, &bmp, &bmpSize)) return true;
    FillUpright(bmp, bmpSize, setup, record->thumbnails[0]);
    free(bmp);

    const uint32_t pixelBytes = setup.paletteDisplay ? 1 : 3;
    const uint32_t width = static_cast<uint32_t>(setup.landscape.biWidth);
    const uint32_t height = static_cast<uint32_t>(setup.landscape.biHeight);
    const uint32_t landscapeStride = static_cast<uint32_t>(BmpStride(8 * pixelBytes, width));
    // A portrait row is as many pixels long as the landscape picture is high.
    const uint32_t portraitStride = static_cast<uint32_t>(BmpStride(8 * pixelBytes, height));
    RotatePixels(record->thumbnails[0], width, height, landscapeStride, record->thumbnails[2], landscapeStride,
                 kRotationHalf, pixelBytes);
    RotatePixels(record->thumbnails[0], width, height, landscapeStride, record->thumbnails[1], portraitStride,
                 kRotationClockwise, pixelBytes);
    // The last turn starts from the clockwise buffer, which must be filled by now: a quarter turn
    // and a half turn make three quarters. Its source is already portrait, so height and width
    // change places.
    RotatePixels(record->thumbnails[1], height, width, portraitStride, record->thumbnails[3], portraitStride,
                 kRotationHalf, pixelBytes);
    return true;
}

}  // namespace

void ThumbnailPath(const PictureRecord& record, char* path, size_t size) {
    // The precision stops each copy at the end of its field, so a field filled to its last byte
    // without a closing zero is still read correctly.
    snprintf(path, size, "%.*s%.*s", static_cast<int>(sizeof record.folder), record.folder,
             static_cast<int>(sizeof record.thumbnailName), record.thumbnailName);
}

uint8_t* ReadThumbnailBytes(const PictureRecord& record, const ThumbnailCache* cache, uint32_t* size, bool* cached) {
    char path[kPathSize + kPictureNameSize];
    ThumbnailPath(record, path, sizeof path);
    FileHandle file = 0;
    *size = 0;
    *cached = false;
    uint8_t* buffer = nullptr;
    // The size is taken before the cache is asked, because here the key carries it: an entry kept
    // with another size does not match.
    if (FileOpen(path, FILE_MODE_READ, &file) == 0 && file >= 0 && FileSize(file, size) == 0 && *size > 0) {
        uint32_t kept = 0;
        if (cache != nullptr && cache->find != nullptr &&
            (buffer = cache->find(MakeCacheKey(cache->model, path, *size, record.timeKeyHigh, record.timeKeyLow),
                                  &kept)) != nullptr) {
            *cached = true;
        } else if ((buffer = static_cast<uint8_t*>(malloc(*size))) != nullptr) {
            uint32_t read = *size;
            // A short read counts as a failure. *size still holds the file's size then, so the
            // caller must test the pointer and not the size.
            if (FileReadWhole(buffer, file, &read) != 0 || read != *size) {
                free(buffer);
                buffer = nullptr;
            }
        }
    }
    FileClose(file);
    return buffer;
}

BmpInfoHeader MakeThumbnailHeader(bool portrait, bool paletteDisplay) {
    BmpInfoHeader header{};
    header.biSize = sizeof header;
    header.biWidth = portrait ? kThumbnailHeight : kThumbnailWidth;
    header.biHeight = portrait ? kThumbnailWidth : kThumbnailHeight;
    header.biPlanes = 1;
    header.biBitCount = paletteDisplay ? 8 : 24;
    header.biClrUsed = header.biClrImportant = paletteDisplay ? 256 : 0;
    // Comes last, as it is worked out from the fields above: 14400 bytes at 24 bits and 4800 at 8
    // bits, the same for both orientations.
    header.biSizeImage = PixelBytes(header);
    return header;
}

int16_t ThumbnailProgressStep(int16_t index, int16_t topRow) {
    // A row has three cells. Multiplying before dividing keeps the fraction until the end: with
    // topRow 2, index 6 gives 0, index 7 gives 21 / 8 = 2 and index 14 gives 21.
    return static_cast<int16_t>((index - 3 * topRow) * 21 / 8);
}

bool BuildThumbnail(PictureRecord* record, const ThumbnailSetup& setup) {
    // The two headers must describe one thumbnail turned, in the display's depth.
    const uint16_t bits = setup.paletteDisplay ? 8 : 24;
    // FillBuffers sizes the portrait buffers by the portrait header but turns by the landscape
    // sizes, so a mismatch would write outside them. Refusing here leaves the record's old buffers
    // untouched.
    if (setup.landscape.biBitCount != bits || setup.portrait.biBitCount != bits || setup.landscape.biWidth <= 0 ||
        setup.landscape.biHeight <= 0 || setup.portrait.biWidth != setup.landscape.biHeight ||
        setup.portrait.biHeight != setup.landscape.biWidth)
        return false;
    bool decoded = false;
    uint32_t size = 0;
    bool cached = false;
    const ThumbnailCache* cache = setup.cache;
    // Cleared first, so that a thumbnail read from the camera, or none at all, leaves no size to
    // confirm.
    if (setup.unconfirmedSize != nullptr) *setup.unconfirmedSize = 0;
    uint8_t* data = nullptr;
    if (record->thumbnailName[0] != 0 && cache != nullptr && cache->find != nullptr) {
        // The entry of this path and time, asking the camera nothing.
        data = cache->find(KeyOf(*record, cache->model, 0), &size);
        // A cached entry is decoded as well, since FillBuffers takes its pixels from the working
        // file and not from these bytes.
        decoded = data != nullptr && setup.tmpPath != nullptr &&
                  DecodePictureToBmp(data, size, setup.tmpPath, setup.tiffThumbnails ? 1 : 0) == 0;
        if (data != nullptr && !decoded) {
            // A cached entry that does not decode goes; the file is read as if there were none.
            free(data);
            data = nullptr;
            if (cache->drop != nullptr) cache->drop(cache->model, KeyOf(*record, cache->model, 0).path.c_str());
        }
        cached = data != nullptr;
    }
    if (record->thumbnailName[0] != 0 && data == nullptr) {
        bool unused = false;
        // No cache is passed, because the lookup above has already missed or its entry was
        // dropped.
        data = ReadThumbnailBytes(*record, nullptr, &size, &unused);
        decoded = data != nullptr && setup.tmpPath != nullptr &&
                  DecodePictureToBmp(data, size, setup.tmpPath, setup.tiffThumbnails ? 1 : 0) == 0;
        // The key now carries the size just read, which a later lookup with size 0 gets back and
        // reports through unconfirmedSize.
        if (decoded && cache != nullptr && cache->keep != nullptr)
            cache->keep(KeyOf(*record, cache->model, size), data);
    }
    if (cached && setup.unconfirmedSize != nullptr) *setup.unconfirmedSize = size;
    if (data != nullptr) {
        HeapBlockNames names;
        if (decoded && !setup.tiffThumbnails && ReadHeapBlock(data, size, &names)) CopyModel(record, names.model);
    }
    const bool built = FillBuffers(record, setup, decoded);
    // Waits until the pixels are read, as it may overwrite the working file, and needs `data`
    // before it is freed. It runs even when the buffers failed, since the name does not depend on
    // them.
    if (decoded && setup.tiffThumbnails) TakePropertiesModel(record, data, size, setup);
    free(data);
    return built;
}
