#include "finish.h"

#include <cstdio>
#include <cstdlib>

#include "../camera/camera_ui.h"
#include "../source/companion.h"
#include "../transfer/transfer.h"
#include "output_file.h"
#include "picture_files.h"
#include "rotate.h"
#include "thumbnail.h"

namespace {

// Copies the picture's thumbnail file (or its cached entry) into the "THU" working file; any
// failure leaves it as it was.
void CopyCompanionThumbnail(const PictureRecord& record, const char* target, const ThumbnailCache* cache) {
    if (target == nullptr || record.thumbnailName[0] == 0) return;
    uint32_t size = 0;
    bool cached = false;
    uint8_t* buffer = ReadThumbnailBytes(record, cache, &size, &cached);
    if (buffer != nullptr) {
        if (OutputFile* out = OpenOutputFile(target)) {
            const bool written = WriteOutputFile(out, buffer, size);
            // The companion may copy it only once it is whole.
            if (CloseOutputFile(out) && written) {
                snprintf(CompanionTifPath, sizeof CompanionTifPath, "%s", target);
                CompanionTifSize = size;
            }
        }
    }
    free(buffer);
}

}  // namespace

// Builds the turned bitmap in a second buffer before opening the path for output, because source
// and target are the same file.
bool RotateStagedFile(const char* path, uint8_t rotation) {
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (!ReadWholeFile(path, &bytes, &size)) return false;
    uint8_t* turned = nullptr;
    uint64_t turnedSize = 0;
    bool ok = RotateStagedBitmap(bytes, size, rotation, &turned, &turnedSize);
    free(bytes);
    if (ok) {
        OutputFile* file = OpenOutputFile(path);
        ok = file != nullptr && WriteOutputFile(file, turned, static_cast<size_t>(turnedSize));
        if (file != nullptr) ok = CloseOutputFile(file) && ok;
    }
    free(turned);
    return ok;
}

void FinishStagedImage(int16_t index, const char* path, const FinishContext& context) {
    const QuietProgress quiet;

    CompanionTifPath[0] = '\0';
    CompanionTifSize = 0;
    PictureRecord* record = context.record;
    if (record != nullptr && context.companionThumbnail)
        CopyCompanionThumbnail(*record, context.thumbnailWorkFile, context.thumbnailCache);

    snprintf(StagedImagePath, sizeof StagedImagePath, "%s", path);

    // The picture behind the staged image, for a JPEG or TIFF file transfer: what acquisition
    // downloaded for this picture, turned as the staged image is.
    if (record == nullptr || record->pictureName[0] == '\0') StagedOrigin = StagedOriginRecord{};
    StagedOrigin.Rotation = kRotationNone;
    StagedFileWriter = WriteStagedPictureFile;

    if (record != nullptr && record->rotation != kRotationNone) {
        if (context.rotationStatus != nullptr) context.rotationStatus(index);
        if (RotateStagedFile(path, record->rotation)) StagedOrigin.Rotation = record->rotation;
        if (context.rotationDone != nullptr) context.rotationDone();
    }
}
