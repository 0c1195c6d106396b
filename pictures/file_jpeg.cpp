// The JPEG file of a file transfer: the camera's bytes, libjpeg-turbo's lossless turn of them, or
// the staged bitmap encoded with libjpeg-turbo.
#include <cstdlib>
#include <cstring>

#include "jpeg_errors.h"
#include "picture_files.h"

extern "C" {
#include "transupp.h"
}

namespace {

// The staged bitmap's resolution as the JFIF density: dots per inch, or no unit where it has none.
// Only YCbCr and grey data are JFIF's: data coded in RGB keeps Adobe's marker alone, which tells
// decoders its colours.
void SetDensity(const StagedBitmap& staged, jpeg_compress_struct* info) {
    info->write_JFIF_header = info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_GRAYSCALE;
    const bool none = staged.xResolution == kNoResolution || staged.yResolution == kNoResolution ||
                      staged.xResolution == 0 || staged.yResolution == 0 || staged.xResolution > 0xFFFF ||
                      staged.yResolution > 0xFFFF;
    info->density_unit = none ? 0 : 1;
    info->X_density = none ? 1 : static_cast<UINT16>(staged.xResolution);
    info->Y_density = none ? 1 : static_cast<UINT16>(staged.yResolution);
}

JXFORM_CODE TurnOf(uint8_t rotation) {
    switch (rotation) {
        case 1: return JXFORM_ROT_90;
        case 2: return JXFORM_ROT_180;
        case 3: return JXFORM_ROT_270;
        default: return JXFORM_NONE;
    }
}

// The original's markers into a file encoded afresh, but for those that describe the original's
// coding: its JFIF marker where the library writes its own, and Adobe's marker, whose colour
// transform is the original's, not the new data's.
void CopyMarkersForEncoding(jpeg_decompress_struct* source, jpeg_compress_struct* target) {
    for (jpeg_saved_marker_ptr marker = source->marker_list; marker != nullptr; marker = marker->next) {
        const bool jfif = marker->marker == JPEG_APP0 && marker->data_length >= 5 &&
                          std::memcmp(marker->data, "JFIF", 5) == 0;
        const bool adobe = marker->marker == JPEG_APP0 + 14 && marker->data_length >= 5 &&
                           std::memcmp(marker->data, "Adobe", 5) == 0;
        if ((jfif && target->write_JFIF_header) || adobe) continue;
        jpeg_write_marker(target, marker->marker, marker->data, marker->data_length);
    }
}

// One compression into memory and, when markers come from an original, its decompression.
struct Coder {
    JpegErrorManager error;
    jpeg_decompress_struct source;
    jpeg_compress_struct target;
    bool sourceMade;
    unsigned char* bytes;
    unsigned long size;
};

void EndCoder(Coder* coder) {
    jpeg_destroy_compress(&coder->target);
    if (coder->sourceMade) jpeg_destroy_decompress(&coder->source);
}

// The original's lossless turn into `coder`'s memory: 1 done, 0 when its size allows no perfect
// turn, -1 on an error.
int TurnLosslessly(Coder* coder, const uint8_t* original, uint32_t size, uint8_t rotation,
                   const StagedBitmap& staged) {
    jpeg_transform_info turn;
    memset(&turn, 0, sizeof turn);
    turn.transform = TurnOf(rotation);
    turn.perfect = TRUE;
    if (setjmp(coder->error.escape)) return -1;
    jpeg_mem_src(&coder->source, original, size);
    jcopy_markers_setup(&coder->source, JCOPYOPT_ALL);
    jpeg_read_header(&coder->source, TRUE);
    if (!jtransform_request_workspace(&coder->source, &turn)) return 0;
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&coder->source);
    jpeg_copy_critical_parameters(&coder->source, &coder->target);
    jvirt_barray_ptr* turned = jtransform_adjust_parameters(&coder->source, &coder->target, coefficients, &turn);
    SetDensity(staged, &coder->target);
    jpeg_mem_dest(&coder->target, &coder->bytes, &coder->size);
    jpeg_write_coefficients(&coder->target, turned);
    jcopy_markers_execute(&coder->source, &coder->target, JCOPYOPT_ALL);
    jtransform_execute_transform(&coder->source, &coder->target, coefficients, &turn);
    jpeg_finish_compress(&coder->target);
    jpeg_finish_decompress(&coder->source);
    return 1;
}

// The staged bitmap encoded into `coder`'s memory at kFileJpegQuality without chroma subsampling
// (`components` 1: its grey), with the original's markers when there is one. False on an error.
bool EncodeStaged(Coder* coder, const uint8_t* original, uint32_t size, const StagedBitmap& staged,
                  int components, uint8_t* row) {
    if (setjmp(coder->error.escape)) return false;
    if (original != nullptr) {
        jpeg_mem_src(&coder->source, original, size);
        jcopy_markers_setup(&coder->source, JCOPYOPT_ALL);
        jpeg_read_header(&coder->source, TRUE);
    }
    jpeg_compress_struct* info = &coder->target;
    info->image_width = staged.width;
    info->image_height = staged.height;
    info->input_components = components;
    info->in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, kFileJpegQuality, TRUE);
    for (int c = 0; c < info->num_components; ++c)
        info->comp_info[c].h_samp_factor = info->comp_info[c].v_samp_factor = 1;
    SetDensity(staged, info);
    jpeg_mem_dest(info, &coder->bytes, &coder->size);
    jpeg_start_compress(info, TRUE);
    if (original != nullptr) CopyMarkersForEncoding(&coder->source, info);
    while (info->next_scanline < info->image_height) {
        const uint8_t* stored = staged.rows + static_cast<size_t>(staged.height - 1 - info->next_scanline) * staged.stride;
        if (components == 1)
            for (uint32_t x = 0; x < staged.width; ++x) row[x] = stored[3 * x + 1];
        JSAMPROW line = const_cast<JSAMPROW>(components == 1 ? row : stored);
        jpeg_write_scanlines(info, &line, 1);
    }
    jpeg_finish_compress(info);
    if (original != nullptr) jpeg_abort_decompress(&coder->source);
    return true;
}

}  // namespace

bool ReadJpegComponents(const uint8_t* data, uint32_t size, uint8_t* components) {
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    JpegErrorManager error;
    jpeg_decompress_struct info;
    info.err = UseJpegErrors(&error);
    jpeg_create_decompress(&info);
    bool ok = false;
    if (!setjmp(error.escape)) {
        jpeg_mem_src(&info, data, size);
        jpeg_read_header(&info, TRUE);
        ok = info.num_components == 1 || info.num_components == 3;
        if (ok) *components = static_cast<uint8_t>(info.num_components);
    }
    jpeg_destroy_decompress(&info);
    return ok;
}

FileWriteWay MakeJpegFile(const StagedOriginRecord& picture, const uint8_t* original, uint32_t originalSize,
                          const StagedBitmap& staged, std::vector<uint8_t>* out) {
    const bool jpeg = picture.OriginalJpeg && original != nullptr;
    if (jpeg && picture.Rotation == 0) {
        out->assign(original, original + originalSize);
        return FileWriteWay::Copied;
    }
    auto* coder = static_cast<Coder*>(calloc(1, sizeof(Coder)));
    auto* row = static_cast<uint8_t*>(malloc(staged.width));
    if (coder == nullptr || row == nullptr) {
        free(coder);
        free(row);
        return FileWriteWay::Failed;
    }
    FileWriteWay way = FileWriteWay::Failed;
    coder->target.err = UseJpegErrors(&coder->error);
    coder->source.err = &coder->error.base;
    jpeg_create_compress(&coder->target);
    if (jpeg) {
        jpeg_create_decompress(&coder->source);
        coder->sourceMade = true;
        const int turned = TurnLosslessly(coder, original, originalSize, picture.Rotation, staged);
        if (turned == 1) way = FileWriteWay::TurnedLosslessly;
        if (turned == 0) {
            // A fresh pair for the encoding; the workspace of the refused turn goes with the old one.
            EndCoder(coder);
            free(coder->bytes);
            memset(coder, 0, sizeof *coder);
            coder->target.err = UseJpegErrors(&coder->error);
            coder->source.err = &coder->error.base;
            jpeg_create_compress(&coder->target);
            jpeg_create_decompress(&coder->source);
            coder->sourceMade = true;
            if (EncodeStaged(coder, original, originalSize, staged, picture.OriginalComponents == 1 ? 1 : 3, row))
                way = FileWriteWay::Reencoded;
        }
    } else if (EncodeStaged(coder, nullptr, 0, staged, 3, row)) {
        way = FileWriteWay::Encoded;
    }
    EndCoder(coder);
    if (way != FileWriteWay::Failed && coder->bytes != nullptr) out->assign(coder->bytes, coder->bytes + coder->size);
    else way = FileWriteWay::Failed;
    free(coder->bytes);
    free(coder);
    free(row);
    return way;
}
