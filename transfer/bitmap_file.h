// Windows bitmap files as the transfers read them: headers, the packed-DIB plan,
// memory strips, image information, palette and the fixed CIE colour description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "bmp_headers.h"
#include "transfer.h"
#include "twain.h"

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kCoreHeaderSize = 12;
constexpr uint16_t kBitmapMagic = 0x4D42;  // "BM"
// Largest packed DIB the source builds from a staged file.
constexpr uint64_t kMaxDibBytes = 256u * 1024u * 1024u;
// Bytes moved per read and write of the file-transfer copy.
constexpr size_t kFileCopyPiece = 2040;

BmpInfoHeader ReadInfoHeader(const uint8_t* bytes);
void WriteInfoHeader(const BmpInfoHeader& header, uint8_t* bytes);

// The staged bitmap keeps its resolution in dots per inch (kept for the image information); the
// bitmaps an application receives carry pixels per metre, 0 where the picture gives none.
uint32_t PelsPerMeterOf(uint32_t dotsPerInch);
void UseApplicationResolution(BmpInfoHeader* header);
// The same on a bitmap file's first bytes, its file and info headers as stored; false, and the
// bytes left alone, when they are not those of a bitmap file with a 40-byte info header.
bool UseApplicationResolution(uint8_t* head, size_t size);

// Bytes of one pixel row in the file, padded to four bytes.
uint32_t RowBytes(uint16_t bitCount, int32_t width);

// What LoadDIBFile reads, planned from the first bytes of a bitmap file.
struct DibPlan {
    BmpInfoHeader header;   // as the packed DIB holds it, biSizeImage and biClrUsed filled in
    uint32_t colourCount;
    uint64_t colourTableOffset;  // from the start of the file
    uint32_t colourEntrySize;    // 3 for a core-header file, 4 otherwise
    uint64_t bitsOffset;         // where the pixel rows start in the file
    uint64_t blockSize;          // header + colour table + pixel rows
};
constexpr size_t kDibPlanBytes = kFileHeaderSize + kInfoHeaderSize;

// False when the bytes are not a bitmap this source can load (too short, an unknown
// header, sizes or counts out of bounds).
bool PlanDibLoad(const uint8_t* head, size_t size, DibPlan* plan);

// Widens a core-header colour table of 3-byte entries into 4-byte ones, in place.
void WidenCoreColours(uint8_t* table, uint32_t count);

// The checks DAT_IMAGEINFO makes of the staged file's first 54 bytes.
enum class StagedCheck { Ok, ShortFileHeader, WrongType, ShortInfoHeader, BadInfoHeader };
StagedCheck CheckStagedHeaders(const uint8_t* bytes, size_t size, BmpInfoHeader* header);
void FillImageInfo(const BmpInfoHeader& header, TW_IMAGEINFO* info);

// The next strip of a memory transfer: advances the state as the call delivers it.
struct MemStrip {
    uint32_t Rows;
    uint32_t BytesWritten;
    uint32_t YOffset;
    uint32_t firstFileRow;  // file rows run bottom-up; the strip is rows firstFileRow.. upwards
};
MemStrip NextMemStrip(MemXferRecord& state, uint32_t height, uint32_t bytesPerRow, uint32_t length);

// Turns a strip read in file order (bottom row first) into top row first and,
// for 24-bit pixels, red-green-blue order.
void ArrangeStrip(uint8_t* buffer, uint32_t rows, uint32_t bytesPerRow, uint32_t columns, uint16_t bitCount);

// The palette of a colour table of 4-byte entries (blue, green, red, 0).
void FillPalette8(const uint8_t* table, uint32_t count, TW_PALETTE8* palette);

// The fixed CIE colour description.
void FillCieColor(TW_CIECOLOR* color);

// The fixed image layout.
void FillImageLayout(TW_IMAGELAYOUT* layout);

// The image information of the file a `format` file transfer writes, over what FillImageInfo
// gave for the staged bitmap: a JPEG file is JPEG-compressed and, made from a grey camera JPEG,
// one grey sample per pixel; BMP and TIFF files are the staged bitmap's pixels as they are.
void DescribeWrittenFile(TW_UINT16 format, const StagedOriginRecord& picture, TW_IMAGEINFO* info);

// The layout of the picture the staged bitmap holds: its frame from the top-left corner, in
// inches at its resolution (72 dots per inch where it has none), document, page and frame 1.
void FillPictureLayout(const BmpInfoHeader& header, TW_IMAGELAYOUT* layout);

// Copies a stream: `read` returns the bytes read (0 at the end, negative on error),
// `write` whether all bytes went out. False on any read or write error.
bool CopyAllBytes(const std::function<long(uint8_t*, size_t)>& read,
                  const std::function<bool(const uint8_t*, size_t)>& write);
