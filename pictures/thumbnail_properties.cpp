// A TIFF thumbnail's model name through the image library.
#include <cstring>

#include "image_library.h"
#include "library_files.h"

// Asks the image library for the thumbnail's property records and copies the model name out, cut
// to size - 1 characters and terminated; on false the caller's buffer is untouched.
bool ReadThumbnailModel(const char* path, char* model, uint32_t size) {
    if (path == nullptr || model == nullptr || size == 0) return false;
    ImgFileDescriptor file;
    PointDescriptor(&file, path, 0);
    ImgPropertyRecord records[kImgPropertyRecordCount];
    if (ImgReadProperties(&file, IMG_KIND_THUMBNAIL, records) != 0) return false;
    const char* name = ImgRecordModel(records);
    if (name[0] == 0) return false;
    // Bounded by kImgModelSize, so a name that fills it needs no terminator.
    size_t length = strnlen(name, kImgModelSize);
    if (length >= size) length = size - 1;
    memcpy(model, name, length);
    model[length] = 0;
    return true;
}
