// Receiving the source's pending image the way imaging applications do: image information, then
// a native, memory or file transfer, then the end of the transfer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../../source/twain.h"

namespace twainapp {

// One triplet to the open source: DG, DAT, MSG, data.
using TripletCall = std::function<TW_UINT16(TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF)>;

enum class XferMode { Native, Memory, File };
// "native", "memory" or "file"; false for anything else.
bool ParseXferMode(const std::string& text, XferMode* mode);
const char* XferModeName(XferMode mode);

struct ReceivedImage {
    TW_IMAGEINFO info{};
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first, red, green, blue per pixel
    uint32_t bytes = 0;        // bytes the transfer carried (DIB block, strips or file)
    std::vector<uint8_t> file; // a file transfer's file as written
    std::string error;         // what went wrong, empty on success
};

// DG_CONTROL / DAT_CAPABILITY / MSG_SET of ICAP_XFERMECH to the mechanism of `mode`, as
// applications choose their transfer once the source is open, before enabling it; the source's
// answer.
TW_UINT16 ChooseXferMech(const TripletCall& call, XferMode mode);

// File formats a file transfer asks for: TWFF_BMP, TWFF_JFIF, TWFF_TIFF ("bmp", "jpeg", "tiff").
bool ParseFileFormat(const std::string& text, TW_UINT16* format);
// The file name extension of a format: "bmp", "jpg", "tif".
const char* FileFormatExtension(TW_UINT16 format);
// The name ParseFileFormat takes for a format: "bmp", "jpeg", "tiff".
const char* FileFormatName(TW_UINT16 format);

// Asks for DAT_IMAGEINFO and receives the pending image by `mode` (a file transfer writes
// `fileTarget`, a Windows path, in `fileFormat`). 24-bit images only, but for JPEG and TIFF files,
// which are kept as they came, not decoded. False with `error` set on failure.
bool ReceiveImage(const TripletCall& call, XferMode mode, const std::string& fileTarget, ReceivedImage* image,
                  TW_UINT16 fileFormat = TWFF_BMP);

// DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER; the count the source reports, -1 on failure.
int EndTransfer(const TripletCall& call);

// A 24-bit bottom-up BMP file of the image, its resolution in the pels-per-metre fields.
bool WriteImageBmp(const std::string& path, const ReceivedImage& image);

// A 24-bit BMP file (bottom-up or top-down, with or without its 14-byte file header) as top-down
// RGB pixels; false when it is not one.
bool BmpToRgb(const uint8_t* data, size_t size, bool fileHeader, int* width, int* height, std::vector<uint8_t>* rgb);

}  // namespace twainapp
