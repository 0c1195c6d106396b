#include "receive.h"

#include <cstdio>
#include <cstring>

namespace twainapp {

namespace {

// Reads little-endian bytes one at a time, so `p` needs no alignment: 28 00 00 00 in hex gives 40.
// The top byte is made unsigned before the shift so that it cannot run into a sign bit.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Returns false so that a caller can record the error and leave in one statement.
bool Fail(ReceivedImage* image, const std::string& text) {
    image->error = text;
    return false;
}

// The source allocates the block and hands over its ownership, so it is freed here whether or not
// it can be decoded.
bool ReceiveNative(const TripletCall& call, ReceivedImage* image) {
    TW_UINT32 handle = 0;
    const TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE || handle == 0) return Fail(image, "native transfer failed");
    HGLOBAL block = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle));
    // GlobalSize may be larger than the bitmap inside, as blocks can be rounded up. BmpToRgb
    // accepts spare bytes at the end.
    const size_t size = GlobalSize(block);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    bool ok = bytes != nullptr && BmpToRgb(bytes, size, false, &image->width, &image->height, &image->rgb);
    image->bytes = static_cast<uint32_t>(size);
    if (bytes != nullptr) GlobalUnlock(block);
    GlobalFree(block);
    return ok || Fail(image, "native transfer gave no 24-bit bitmap");
}

// Places each strip by its own YOffset instead of by the order of arrival. The picture's size
// comes from the image information that ReceiveImage has already fetched.
bool ReceiveMemory(const TripletCall& call, ReceivedImage* image) {
    TW_SETUPMEMXFER setup{};
    if (call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return Fail(image, "no buffer sizes");
    const TW_UINT32 length = setup.MaxBufSize;
    std::vector<uint8_t> buffer(length);
    image->width = image->info.ImageWidth;
    image->height = image->info.ImageLength;
    if (image->width <= 0 || image->height <= 0 || image->width > 65535 || image->height > 65535)
        return Fail(image, "bad image size");
    const size_t row = size_t(image->width) * 3;
    image->rgb.assign(row * image->height, 0);
    // The cap ends the loop for a source that keeps returning success without ever reporting the
    // end; empty strips count towards it.
    for (int calls = 0; calls < 100000; ++calls) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Flags = 0x1 | 0x8;  // application owns, pointer
        strip.Memory.Length = length;
        strip.Memory.TheMem = buffer.data();
        const TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc == TWRC_XFERDONE) return true;
        if (rc != TWRC_SUCCESS) return Fail(image, "memory transfer failed");
        if (strip.Rows == 0) continue;
        // Checked before copying, so that no row is read past the buffer or written past the
        // picture. The sums are done in 64 bits so that large values cannot wrap. For a width of
        // 100 a row needs 300 bytes, so 10 rows of 300 need a buffer of at least 3000.
        if (strip.BytesPerRow < row || uint64_t(strip.Rows) * strip.BytesPerRow > length ||
            uint64_t(strip.YOffset) + strip.Rows > uint64_t(image->height))
            return Fail(image, "bad strip");
        // The source's rows may be padded, the picture's are not: reading steps by BytesPerRow,
        // writing by `row`, and the padding is dropped.
        for (TW_UINT32 r = 0; r < strip.Rows; ++r)
            std::memcpy(&image->rgb[(strip.YOffset + r) * row], buffer.data() + size_t(r) * strip.BytesPerRow, row);
        image->bytes += strip.BytesWritten;
    }
    return Fail(image, "memory transfer does not end");
}

bool ReceiveFile(const TripletCall& call, const std::string& target, TW_UINT16 format, ReceivedImage* image) {
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", target.c_str());
    setup.Format = format;
    if (call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS || setup.Format != format)
        return Fail(image, "file set-up failed");
    if (call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) != TWRC_XFERDONE) return Fail(image, "file transfer failed");
    HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(image, "transferred file missing");
    std::vector<uint8_t>& bytes = image->file;
    bytes.assign(GetFileSize(file, nullptr), 0);
    DWORD read = 0;
    const bool ok = bytes.empty() || ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    image->bytes = read;
    if (!ok || read != bytes.size()) return Fail(image, "transferred file cannot be read");
    if (format != TWFF_BMP) {
        if (bytes.empty()) return Fail(image, "transferred file is empty");
        image->width = image->info.ImageWidth;
        image->height = image->info.ImageLength;
        return true;
    }
    if (!BmpToRgb(bytes.data(), bytes.size(), true, &image->width, &image->height, &image->rgb))
        return Fail(image, "transferred file is no 24-bit bitmap");
    return true;
}

}  // namespace

TW_UINT16 ChooseXferMech(const TripletCall& call, XferMode mode) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = block != nullptr ? static_cast<TW_ONEVALUE*>(GlobalLock(block)) : nullptr;
    if (one == nullptr) {
        if (block != nullptr) GlobalFree(block);
        return TWRC_FAILURE;
    }
    one->ItemType = TWTY_UINT16;
    one->Item = mode == XferMode::File ? TWSX_FILE : mode == XferMode::Memory ? TWSX_MEMORY : TWSX_NATIVE;
    GlobalUnlock(block);
    TW_CAPABILITY mech{ICAP_XFERMECH, TWON_ONEVALUE, block};
    const TW_UINT16 rc = call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &mech);
    GlobalFree(mech.hContainer);
    return rc;
}

bool ParseFileFormat(const std::string& text, TW_UINT16* format) {
    if (text == "bmp") *format = TWFF_BMP;
    else if (text == "jpeg") *format = TWFF_JFIF;
    else if (text == "tiff") *format = TWFF_TIFF;
    else return false;
    return true;
}

const char* FileFormatExtension(TW_UINT16 format) {
    return format == TWFF_JFIF ? "jpg" : format == TWFF_TIFF ? "tif" : "bmp";
}

const char* FileFormatName(TW_UINT16 format) {
    return format == TWFF_JFIF ? "jpeg" : format == TWFF_TIFF ? "tiff" : "bmp";
}

// Matches lower-case words exactly and leaves *mode untouched when it returns false.
bool ParseXferMode(const std::string& text, XferMode* mode) {
    if (text == "native") *mode = XferMode::Native;
    else if (text == "memory") *mode = XferMode::Memory;
    else if (text == "file") *mode = XferMode::File;
    else return false;
    return true;
}

const char* XferModeName(XferMode mode) {
    switch (mode) {
        case XferMode::Native: return "native";
        case XferMode::Memory: return "memory";
        case XferMode::File: return "file";
    }
    return "?";
}

// `at` is where the 40-byte information header starts (0 or 14) and `bits` where the pixels start.
// The outputs are written after every check has passed, so a refused bitmap leaves them as they
// were.
bool BmpToRgb(const uint8_t* data, size_t size, bool fileHeader, int* width, int* height, std::vector<uint8_t>* rgb) {
    size_t at = 0;
    size_t bits = 0;
    if (fileHeader) {
        if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
        bits = Get32(data + 10);
        at = 14;
    }
    // Accepts the plain 40-byte header with 24 bits per pixel and no compression.
    if (size < at + 40 || Get32(data + at) != 40 || Get16(data + at + 14) != 24 || Get32(data + at + 16) != 0)
        return false;
    const int32_t w = int32_t(Get32(data + at + 4));
    const int32_t h = int32_t(Get32(data + at + 8));
    // A negative height marks rows stored top first. The lower bound also makes negating it below
    // free of overflow.
    if (w <= 0 || h == 0 || w > 65535 || h > 65535 || h < -65535) return false;
    // Without a file header nothing gives the pixel offset; a 24-bit bitmap has no palette here,
    // so the pixels follow the header directly.
    if (!fileHeader) bits = 40;
    const size_t rows = size_t(h < 0 ? -h : h);
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    // `bits > size` is tested before the subtraction, which would otherwise wrap around to a huge
    // number.
    if (bits < at + 40 || bits > size || size - bits < stride * rows) return false;
    *width = w;
    *height = int(rows);
    rgb->assign(size_t(w) * 3 * rows, 0);
    for (size_t y = 0; y < rows; ++y) {
        // Bottom-up files are read from the end: with 3 rows, y = 0 takes stored row 2. The loop
        // below swaps blue, green, red into red, green, blue.
        const uint8_t* src = data + bits + (h > 0 ? rows - 1 - y : y) * stride;
        uint8_t* dst = rgb->data() + y * size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

bool ReceiveImage(const TripletCall& call, XferMode mode, const std::string& fileTarget, ReceivedImage* image,
                  TW_UINT16 fileFormat) {
    *image = ReceivedImage{};
    const bool asFile = mode == XferMode::File && fileFormat != TWFF_BMP;
    // The image information describes the file the source will write: set it up first.
    if (asFile) {
        TW_SETUPFILEXFER setup{};
        std::snprintf(setup.FileName, sizeof setup.FileName, "%s", fileTarget.c_str());
        setup.Format = fileFormat;
        if (call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) return Fail(image, "file set-up failed");
    }
    if (call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &image->info) != TWRC_SUCCESS) return Fail(image, "no image information");
    if (image->info.BitsPerPixel != 24 && !asFile) return Fail(image, "not a 24-bit image");
    bool ok = false;
    switch (mode) {
        case XferMode::Native: ok = ReceiveNative(call, image); break;
        case XferMode::Memory: ok = ReceiveMemory(call, image); break;
        case XferMode::File: ok = ReceiveFile(call, fileTarget, fileFormat, image); break;
    }
    if (ok && (image->width != image->info.ImageWidth || image->height != image->info.ImageLength))
        return Fail(image, "image differs from its information");
    return ok;
}

// TWAIN's count is an unsigned 16-bit number, so -1 cannot be mistaken for one.
int EndTransfer(const TripletCall& call) {
    TW_PENDINGXFERS pending{};
    if (call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) return -1;
    return pending.Count;
}

// Builds the whole file in memory first. A 5 x 2 image has a stride of 16, 32 bytes of pixels and
// a file of 54 + 32 = 86 bytes. `rgb` must hold width * height * 3 bytes.
bool WriteImageBmp(const std::string& path, const ReceivedImage& image) {
    const uint32_t stride = (uint32_t(image.width) * 3 + 3) / 4 * 4;
    const uint32_t pixels = stride * uint32_t(image.height);
    std::vector<uint8_t> out(54, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, 54 + pixels, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(image.width), 4);
    put(22, uint32_t(image.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    // Dots per inch as pixels per metre.
    put(38, uint32_t(image.info.XResolution.Whole * 10000u / 254u), 4);
    // Multiplying first keeps the precision: 300 dpi gives 3000000 / 254 = 11811.
    put(42, uint32_t(image.info.YResolution.Whole * 10000u / 254u), 4);
    out.reserve(54 + pixels);
    // The positive height in the header promises bottom-up rows, so the last row goes first.
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* p = &image.rgb[size_t(y) * image.width * 3];
        for (int x = 0; x < image.width; ++x) {
            out.push_back(p[3 * x + 2]);
            out.push_back(p[3 * x + 1]);
            out.push_back(p[3 * x]);
        }
        out.insert(out.end(), stride - uint32_t(image.width) * 3, 0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that the file is closed even after a short write; an error while
    // flushing also counts as failure.
    return std::fclose(file) == 0 && ok;
}

}  // namespace twainapp
