// Our image library: reads the second gallery's pictures (our raw "CRW" pictures and JPEG
// pictures), converts them into raw pixel rows, top row first, and reads their properties. Every
// file is reached through a descriptor whose functions the caller supplies; nothing here opens a
// file itself. The raw format is described in imglib/CRW.md.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// File descriptors
// ---------------------------------------------------------------------------

struct ImgFileDescriptor;

// Every function sets *error to 0 or -1. Except for open, the first argument is the descriptor,
// whose functions share one open file (`handle`) and one row length.
using ImgSeekCall = void (*)(ImgFileDescriptor* file, uint32_t offset, int32_t* error);  // from the start
using ImgSizeCall = void (*)(ImgFileDescriptor* file, uint32_t* size, int32_t* error);
using ImgWriteCall = void (*)(ImgFileDescriptor* file, const void* buffer, uint32_t count, int32_t* error);
using ImgReadCall = void (*)(ImgFileDescriptor* file, void* buffer, uint32_t count, int32_t* error);  // all or -1
using ImgOpenCall = intptr_t (*)(const char* path, int16_t mode, int32_t* error);  // the new handle
using ImgCloseCall = void (*)(ImgFileDescriptor* file, int32_t* error);
// `count` rows of `rowLength` bytes each, every one written until complete.
using ImgWriteRowsCall = void (*)(ImgFileDescriptor* file, const void* buffer, uint16_t count, int32_t* error);

// Open modes.
enum : int16_t { IMG_OPEN_READ = 1, IMG_OPEN_WRITE = 2, IMG_OPEN_READ_WRITE = 3 };

struct ImgFileDescriptor {
    const char* path;
    ImgSeekCall seek;
    ImgSizeCall size;
    ImgWriteCall write;
    ImgReadCall read;
    ImgOpenCall open;
    ImgCloseCall close;
    ImgWriteRowsCall writeRows;
    intptr_t handle;     // set by the library from open's result
    uint32_t rowLength;  // bytes of one row for writeRows
    void* context;       // the caller's own
};

// Progress of a long call: `percent` done of the work, drawn by the caller as percent x steps / 100
// progress steps; *error -1 asks the library to stop.
using ImgProgressCall = void (*)(int16_t percent, int16_t steps, int32_t* error);

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

#pragma pack(push, 2)
// What ImgReadInfo tells of a picture; cleared by the caller.
struct ImgInfo {
    uint16_t compressed;    // 0: nonzero for a JPEG picture
    uint16_t rowLength;     // 2: bytes of one stored row of the input file
    uint16_t samples;       // 4: 1 grey, 3 colour
    uint16_t bitsPerPixel;  // 6: 8 or 24
    uint16_t version;       // 8: the raw format's version, 0 for JPEG
    uint16_t colourType;    // 10: 1 24-bit colour, 0 8-bit grey
    uint16_t headerLength;  // 12: offset of the first raw row
    uint16_t width;         // 14
    uint16_t height;        // 16
    uint32_t pixelBytes;    // 18: raw rows stored in the file, row length x height
    uint16_t xDpi;          // 22: 0 when the picture gives none
    uint16_t yDpi;          // 24
};
#pragma pack(pop)
static_assert(sizeof(ImgInfo) == 26);

// ImgReadProperties fills nine records of this size.
constexpr size_t kImgPropertyRecordSize = 4096;
constexpr int kImgPropertyRecordCount = 9;
struct ImgPropertyRecord {
    uint8_t bytes[kImgPropertyRecordSize];
};

// Where the values sit: record (counted from 1) and byte offset.
constexpr int kImgFlashRecord = 3;         // float
constexpr size_t kImgFlashAt = 22;
constexpr int kImgExposureRecord = 3;      // float, in stops
constexpr size_t kImgExposureAt = 30;
constexpr int kImgModeRecord = 4;          // text
constexpr size_t kImgModeAt = 36;
constexpr size_t kImgModeSize = 32;
constexpr int kImgQualityRecord = 4;       // float: 1, 2, 4, 6 or 10
constexpr size_t kImgQualityAt = 3179;
constexpr int kImgColourRecord = 4;        // bit 0 of the byte: a colour picture
constexpr size_t kImgColourAt = 3207;
constexpr int kImgMacroRecord = 4;         // 16-bit
constexpr size_t kImgMacroAt = 3233;
constexpr int kImgOwnerRecord = 7;         // text
constexpr size_t kImgOwnerAt = 0;
constexpr size_t kImgOwnerSize = 64;
constexpr int kImgModelRecord = 7;         // text
constexpr size_t kImgModelAt = 66;
constexpr size_t kImgModelSize = 64;

// The values of nine filled records.
float ImgRecordFlash(const ImgPropertyRecord* records);
float ImgRecordExposure(const ImgPropertyRecord* records);
float ImgRecordQuality(const ImgPropertyRecord* records);
bool ImgRecordColour(const ImgPropertyRecord* records);
uint16_t ImgRecordMacro(const ImgPropertyRecord* records);
const char* ImgRecordMode(const ImgPropertyRecord* records);   // NUL-terminated in its field
const char* ImgRecordOwner(const ImgPropertyRecord* records);
const char* ImgRecordModel(const ImgPropertyRecord* records);

// Picture kinds of ImgReadProperties.
enum : int16_t { IMG_KIND_PICTURE = 0, IMG_KIND_JPEG = 1, IMG_KIND_THUMBNAIL = 2 };

// Status codes: 0 success.
enum : int16_t {
    IMGERR_OPEN = -1,         // a file could not be opened
    IMGERR_READ = -2,         // a read, seek or size failed, or the file ends early
    IMGERR_FORMAT = -3,       // not a picture of ours, or a header that contradicts itself
    IMGERR_SIZE = -4,         // sizes that are zero, overflow or exceed what the library takes
    IMGERR_WRITE = -5,        // a write failed
    IMGERR_STOPPED = -6,      // the progress callback asked to stop
    IMGERR_STATE = -7,        // rows handed without started output, or a bad argument
};

// ---------------------------------------------------------------------------
// Calls
// ---------------------------------------------------------------------------

// Start and end; the folders are kept for the caller's information only.
int16_t ImgLibStartup(const char* sourceFolder, const char* tempFolder);
int16_t ImgLibShutdown();
bool ImgLibStarted();
// The result of the last call.
int16_t ImgLibLastStatus();

// Opens the input file and describes the picture: a raw picture's header is checked against the
// file, a JPEG's frame header is read.
int16_t ImgReadInfo(ImgFileDescriptor* input, ImgInfo* info);

// Converts a raw picture into rows of output->rowLength bytes, top row first (grey: one byte per
// pixel; colour: red, green, blue), the bytes past the pixels 0. Refuses JPEG pictures.
int16_t ImgConvertFile(ImgFileDescriptor* input, ImgFileDescriptor* output, int16_t steps, ImgProgressCall progress);

// Row output: rows handed by the caller, top row first, written to the output file as rows of
// output->rowLength bytes. Begin returns 0 when output has started; End closes it.
int16_t ImgBeginGreyRows(const ImgInfo* info, ImgFileDescriptor* output, int16_t steps, ImgProgressCall progress);
// One 8-bit row; nonzero means stop (the user stopped or the write failed).
int16_t ImgPutGreyRow(const uint8_t* row);
int16_t ImgEndGreyRows();

int16_t ImgBeginColourRows(const ImgInfo* info, ImgFileDescriptor* output);
// The row before and the current row, red, green, blue; the first call gets the top row twice.
int16_t ImgPutColourRow(const uint8_t* previous, const uint8_t* current);
int16_t ImgEndColourRows();

// Reads the properties of a raw picture (IMG_KIND_PICTURE), a JPEG picture's heap block
// (IMG_KIND_JPEG) or a TIFF thumbnail's tags (IMG_KIND_THUMBNAIL) into nine records, which are
// cleared first. Fields the file does not carry stay 0.
int16_t ImgReadProperties(ImgFileDescriptor* file, int16_t kind, ImgPropertyRecord* records);

// ---------------------------------------------------------------------------
// Byte-level readers behind the calls (for tests and fuzzing)
// ---------------------------------------------------------------------------

// The raw header's fixed part, and the largest pixel area the library converts.
constexpr uint32_t kCrwHeaderSize = 112;
constexpr uint64_t kImgMaxPixelBytes = 256u << 20;

// Checks a raw header (`size` bytes of it, at least kCrwHeaderSize) against a file of
// `fileSize` bytes and describes it; 0 or a status code.
int16_t ParseCrwHeader(const uint8_t* header, uint32_t size, uint32_t fileSize, ImgInfo* info);

// A picture's properties as read from a file.
struct ImgProperties {
    bool flash;
    float exposure;  // stops
    float quality;
    bool colour;
    uint16_t macro;
    char mode[kImgModeSize];
    char owner[kImgOwnerSize];
    char model[kImgModelSize];
};
// Each false when nothing of the kind is found in the bytes.
bool ReadCrwProperties(const uint8_t* data, uint32_t size, ImgProperties* properties);
bool ReadJpegProperties(const uint8_t* data, uint32_t size, ImgProperties* properties);
bool ReadTiffProperties(const uint8_t* data, uint32_t size, ImgProperties* properties);
void StorePropertyRecords(const ImgProperties& properties, ImgPropertyRecord* records);

// A JPEG's frame header: width, height and components (1 or 3); false when there is none.
bool ReadJpegFrame(const uint8_t* data, uint32_t size, uint16_t* width, uint16_t* height, uint16_t* components);
