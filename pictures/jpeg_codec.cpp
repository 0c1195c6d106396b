/*
 * Decodes a JPEG held in memory through libjpeg, keeping the state of one picture in a
 * heap-allocated decoder. JpegOpen reads the header and fixes width, height and bit depth;
 * JpegDecode sizes the bitmap block from those values, fills it and keeps it for later calls. An
 * error or warning while the picture is read jumps back into StartDecompress or DecodeRows, which
 * turn it into false. JpegClose frees the decoder together with the block it handed out.
 */
#include "jpeg_codec.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bmp.h"
#include "jpeg_errors.h"

namespace {

// The cast relies on `base` being the first member of JpegErrorManager. `escape` is valid only
// while the function that set it is still running, so StartDecompress and DecodeRows each call
// setjmp anew.
void FailDecode(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1);
}

// libjpeg passes -1 for a warning about damaged data and 0 or more for trace messages, so only
// warnings end the decode.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) FailDecode(info);
}

void Silent(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrorManager* manager) {
    jpeg_std_error(&manager->base);
    manager->base.error_exit = FailDecode;
    manager->base.emit_message = OnMessage;
    manager->base.output_message = Silent;
    return &manager->base;
}

struct JpegDecoder {
    JpegErrorManager error;
    jpeg_decompress_struct info;
    const uint8_t* data;
    uint32_t size;
    uint32_t width;
    uint32_t height;
    uint16_t bits;
    uint8_t* block;
    uint32_t blockSize;
};

namespace {

// Opens libjpeg on the file and reads its header; false on any error.
bool StartDecompress(JpegDecoder* decoder) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.escape)) return false;
    jpeg_mem_src(info, decoder->data, decoder->size);
    jpeg_read_header(info, TRUE);
    // The colour space is chosen after jpeg_read_header, which sets its own default. Other
    // component counts, such as the four of CMYK, are refused.
    if (info->num_components == 1) {
        info->out_color_space = JCS_GRAYSCALE;
        decoder->bits = 8;
    } else if (info->num_components == 3) {
        info->out_color_space = JCS_EXT_BGR;
        decoder->bits = 24;
    } else {
        return false;
    }
    jpeg_calc_output_dimensions(info);
    decoder->width = info->output_width;
    decoder->height = info->output_height;
    return true;
}

bool DecodeRows(JpegDecoder* decoder, uint8_t* rows, uint64_t stride) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.escape)) return false;
    jpeg_start_decompress(info);
    // `rows` was allocated from the values found at opening; a larger size or depth here would
    // write past its end.
    if (info->output_width != decoder->width || info->output_height != decoder->height ||
        static_cast<uint32_t>(info->output_components) * 8 != decoder->bits)
        return false;
    while (info->output_scanline < info->output_height) {
        // Bottom row first: scan line 0 is the last stored row.
        JSAMPROW row = rows + (decoder->height - 1 - info->output_scanline) * stride;
        // A count other than 1 means no row came; going on would ask for the same scan line
        // forever.
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

JpegHandle JpegOpen(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < 4) return nullptr;
    // Zeroed memory leaves `block` null, which JpegDecode takes as not yet decoded and JpegClose
    // can pass to free.
    auto* decoder = static_cast<JpegDecoder*>(calloc(1, sizeof(JpegDecoder)));
    if (decoder == nullptr) return nullptr;
    decoder->data = data;
    decoder->size = size;
    decoder->info.err = UseJpegErrors(&decoder->error);
    jpeg_create_decompress(&decoder->info);
    if (!StartDecompress(decoder) || decoder->width == 0 || decoder->height == 0) {
        jpeg_destroy_decompress(&decoder->info);
        free(decoder);
        return nullptr;
    }
    return decoder;
}

void JpegGetInfo(JpegHandle handle, uint32_t* width, uint32_t* height, uint16_t* bits, void*) {
    if (handle == nullptr) return;
    if (width) *width = handle->width;
    if (height) *height = handle->height;
    if (bits) *bits = handle->bits;
}

uint8_t* JpegDecode(JpegHandle handle, uint32_t* byteCount, void*, void*) {
    if (handle == nullptr) return nullptr;
    if (handle->block != nullptr) {
        if (byteCount) *byteCount = handle->blockSize;
        return handle->block;
    }
    // At 24 bits, a picture 5 pixels wide and 3 high has 15 bytes per row, padded to a stride of
    // 16, so the total is 40 + 48 = 88 bytes.
    const uint64_t stride = BmpStride(handle->bits, handle->width);
    const uint64_t rowsAt = handle->bits == 8 ? kJpegBlockRows8 : 40;
    const uint64_t total = rowsAt + stride * handle->height;
    if (total > kJpegMaxBlock) return nullptr;
    auto* block = static_cast<uint8_t*>(malloc(static_cast<size_t>(total)));
    if (block == nullptr) return nullptr;
    // Every pixel is written by the decode; only the row padding needs clearing.
    const uint64_t rowBytes = uint64_t{handle->width} * (handle->bits / 8);
    if (rowBytes < stride)
        for (uint32_t y = 0; y < handle->height; ++y) memset(block + rowsAt + y * stride + rowBytes, 0, stride - rowBytes);
    // The setjmp sits inside DecodeRows, so a libjpeg error arrives here as false and the block
    // can still be freed.
    if (!DecodeRows(handle, block + rowsAt, stride)) {
        free(block);
        return nullptr;
    }
    // The positive height marks the rows as stored bottom row first.
    BmpInfoHeader header{40, static_cast<int32_t>(handle->width), static_cast<int32_t>(handle->height), 1,
                         handle->bits, 0, static_cast<uint32_t>(stride * handle->height), 0, 0,
                         handle->bits == 8 ? 256u : 0u, 0};
    memcpy(block, &header, sizeof header);
    if (handle->bits == 8) {
        for (int i = 0; i < 256; ++i) {
            uint8_t* entry = block + 40 + 4 * i;
            entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
            entry[3] = 0;
        }
    }
    handle->block = block;
    handle->blockSize = static_cast<uint32_t>(total);
    if (byteCount) *byteCount = handle->blockSize;
    return block;
}

void JpegClose(JpegHandle handle) {
    if (handle == nullptr) return;
    jpeg_destroy_decompress(&handle->info);
    free(handle->block);
    free(handle);
}
