// Image transfer: the staged image, the memory transfer in progress and the file-transfer target.
#pragma once

#include <cstdint>

#include "source.h"
#include "twain.h"

// The staged bitmap file that every transfer triplet reads; set by acquisition
// before it calls NotifyXferReady.
extern char StagedImagePath[kPathSize];

// The memory transfer in progress.
struct MemXferRecord {
    bool Done;
    uint32_t BytesDelivered;
    int32_t CallCount;
};
extern MemXferRecord MemXferState;
void ResetMemXferState();

// Calls one memory transfer may take.
constexpr int32_t kMemXferCallLimit = 1000;

// What the next file transfer writes; "c:\twain.bmp" until an application names another.
constexpr int kFileXferTargetSize = 256;
extern char FileXferTarget[kFileXferTargetSize];
inline constexpr const char* kDefaultFileXferTarget = "c:\\twain.bmp";

// The file format the next file transfer writes: TWFF_BMP until DAT_SETUPFILEXFER sets
// TWFF_JFIF or TWFF_TIFF.
extern TW_UINT16 FileXferFormat;
// Formats a file transfer writes.
constexpr bool FileFormatWritten(TW_UINT16 format) {
    return format == TWFF_BMP || format == TWFF_JFIF || format == TWFF_TIFF;
}

// The picture behind the staged image, as the finishing step leaves it for the JPEG and TIFF
// file transfers, which start from the camera's file where they can.
struct StagedOriginRecord {
    char OriginalPath[kPathSize];  // the picture file as the camera gave it, empty when none
    bool OriginalJpeg;             // that file is a JPEG (else a raw picture of the second gallery)
    uint8_t OriginalComponents;    // its colour components: 1 grey, 3 colour
    uint8_t Rotation;              // the turn applied to the staged image (0 to 3)
};
extern StagedOriginRecord StagedOrigin;

// The quality at which a JPEG file transfer encodes what it cannot copy or turn losslessly.
constexpr int kFileJpegQuality = 95;

// How a JPEG or TIFF file transfer went, for the debug log.
enum class FileWriteWay { Failed, Copied, TurnedLosslessly, Reencoded, Encoded, Tiff };

// Writes the staged picture as a `format` (TWFF_JFIF or TWFF_TIFF) file into `path`, an existing
// empty file; registered by the picture layer, null until then.
using StagedFileWriterCall = FileWriteWay (*)(TW_UINT16 format, const char* path);
extern StagedFileWriterCall StagedFileWriter;
