// Fuzz target: the image library's property readers (raw header, JPEG heap block, TIFF tags) and
// its JPEG frame reader, over the bytes and through ImgReadProperties.
#include <cstdlib>

#include "memory_descriptor.h"

namespace {
// Aborts unless a terminating zero lies within the field's own size; without one, a reader of the
// text would run on into the bytes behind it.
void CheckText(const char* text, size_t size) {
    if (memchr(text, 0, size) == nullptr) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFF) return 0;
    const auto length = static_cast<uint32_t>(size);
    ImgProperties properties;
    using Reader = bool (*)(const uint8_t*, uint32_t, ImgProperties*);
    for (Reader read : {Reader{ReadCrwProperties}, Reader{ReadJpegProperties}, Reader{ReadTiffProperties}}) {
        // The result is not looked at: the three texts must be terminated even when a reader
        // refuses the input.
        read(data, length, &properties);
        CheckText(properties.mode, sizeof properties.mode);
        CheckText(properties.owner, sizeof properties.owner);
        CheckText(properties.model, sizeof properties.model);
    }
    uint16_t width = 0, height = 0, components = 0;
    ReadJpegFrame(data, length, &width, &height, &components);
    static ImgPropertyRecord records[kImgPropertyRecordCount];
    for (int16_t kind : {IMG_KIND_PICTURE, IMG_KIND_JPEG, IMG_KIND_THUMBNAIL}) {
        // Each kind gets a fresh descriptor at position 0, but the records are static and keep
        // what the previous kind or input left there.
        MemoryFile in{data, length, 0, {}};
        ImgFileDescriptor file = MemoryDescriptor(&in, 0);
        ImgReadProperties(&file, kind, records);
        CheckText(ImgRecordModel(records), kImgModelSize);
        CheckText(ImgRecordOwner(records), kImgOwnerSize);
        CheckText(ImgRecordMode(records), kImgModeSize);
    }
    return 0;
}
