#include "finish.h"

#include <cstdio>
#include <cstdlib>

#include "../camera/camera_ui.h"
#include "../source/companion.h"
#include "../transfer/transfer.h"
#include "output_file.h"
#include "picture_files.h"
#include "rotate.h"

namespace {

// Copies the picture's thumbnail file into the "THU" working file; any failure leaves it as it was.
void CopyCompanionThumbnail(const PictureRecord& record, const char* target) {
    if (target == nullptr || record.thumbnailName[0] == 0) return;
    char path[sizeof record.folder + sizeof record.thumbnailName];
    snprintf(path, sizeof path, "%.*s%.*s", static_cast<int>(sizeof record.folder), record.folder,
             static_cast<int>(sizeof record.thumbnailName), record.thumbnailName);
    FileHandle file = 0;
    if (FileOpen(path, FILE_MODE_READ, &file) != 0 || file < 0) {
        FileClose(file);
        return;
    }
    uint32_t size = 0;
    uint8_t* buffer = nullptr;
    if (FileSize(file, &size) == 0 && size > 0 && (buffer = static_cast<uint8_t*>(malloc(size))) != nullptr) {
        uint32_t read = size;
        if (FileReadWhole(buffer, file, &read) == 0 && read == size) {
            if (OutputFile* out = OpenOutputFile(target)) {
                const bool written = WriteOutputFile(out, buffer, size);
                // The companion may copy it only once it is whole.
                if (CloseOutputFile(out) && written) {
                    snprintf(CompanionTifPath, sizeof CompanionTifPath, "%s", target);
                    CompanionTifSize = size;
                }
            }
        }
    }
    free(buffer);
    FileClose(file);
}

}  // namespace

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
    if (record != nullptr && context.companionThumbnail) CopyCompanionThumbnail(*record, context.thumbnailWorkFile);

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
