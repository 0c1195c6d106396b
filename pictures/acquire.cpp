/*
 * Picks the records of a selection that can be acquired and turns one picture file into the staged
 * image. Staging reads the whole file into memory, writes a working copy, then either decodes the
 * buffer itself or hands it to the image library. StagedOrigin is shared state that each staging
 * resets and fills again only after a good copy.
 */
#include "acquire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decode.h"
#include "output_file.h"
#include "picture_files.h"

int16_t AcquireIndex = 0;
bool ProgressShown = false;

namespace {

bool HasImage(const PictureRecord& record) { return record.pictureName[0] != '\0'; }

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

uint16_t AcquisitionRefusal(const PictureRecord* records, int count, int selFirst, int selEnd, int current,
                            bool companion) {
    // The end is clamped against the clamped start, so a reversed span becomes empty: with 5
    // records, 3 to 9 becomes 3 to 5, and 4 to 2 becomes 4 to 4, which refuses nothing.
    const int first = Clamp(selFirst, 0, count);
    const int end = Clamp(selEnd, first, count);
    if (!companion && end - first == 1 && current >= 0 && current < count && records[current].soundCount > 0 &&
        !HasImage(records[current]))
        return kTextSoundNotAcquired;
    for (int i = first; i < end; ++i)
        if (records[i].selected && records[i].markedForDeletion) return kTextDeletedNotAcquired;
    return 0;
}

int NextAcquireIndex(const PictureRecord* records, int count, int index, int selEnd, bool companion) {
    const int end = Clamp(selEnd, 0, count);
    if (index < 0) index = 0;
    while (index < end && (!records[index].selected || (!HasImage(records[index]) && !companion))) ++index;
    // An index already past the end also comes back as the end, so callers can test for that one
    // value.
    return index < end ? index : end;
}

void PictureStatusText(char* text, size_t size, const char* prefix, int index) {
    if (size == 0) return;
    snprintf(text, size, "%s%d", prefix, index + 1);
}

bool PicturePath(const PictureRecord& record, char* path, size_t size) {
    // The precisions bound the reading: a folder field without a closing zero is not overrun, and
    // at most 12 characters of the name are taken.
    const int written = snprintf(path, size, "%.*s%.*s", static_cast<int>(strnlen(record.folder, sizeof record.folder)),
                                 record.folder, 12, record.pictureName);
    // snprintf returns the length the full path needs without its zero, so a result equal to size
    // already means the path was cut.
    return written >= 0 && static_cast<size_t>(written) < size;
}

int16_t DownloadAndStage(const PictureRecord& record, int16_t index, const StageRoute& route) {
    // Cleared before anything can fail, so an early return does not leave the previous picture's
    // origin behind.
    StagedOrigin = StagedOriginRecord{};
    char path[kPathSize + kPictureNameSize];
    if (!PicturePath(record, path, sizeof path)) return -1;
    FileHandle file = 0;
    if (FileOpen(path, FILE_MODE_READ, &file) != 0 || file < 0) {
        FileClose(file);
        return -1;
    }
    int16_t status = -1;
    uint32_t size = 0;
    uint8_t* buffer = nullptr;
    // The size is checked before memory is taken: an empty file or one above 64 MB (67108864
    // bytes) leaves the status at -1.
    if (FileSize(file, &size) == 0 && size > 0 && size <= kMaxPictureFileSize &&
        (buffer = static_cast<uint8_t*>(malloc(size))) != nullptr) {
        // Passed in as the count wanted and compared afterwards as the count delivered.
        uint32_t read = size;
        // A file that delivers fewer bytes than its size has lost data: it is not staged.
        if (FileReadWhole(buffer, file, &read) == 0 && read == size) {
            if (OutputFile* copy = OpenOutputFile(route.srcPath)) {
                // A failed copy leaves the origin empty but does not stop the staging, whose
                // status comes from the decoder or the library.
                const bool written = WriteOutputFile(copy, buffer, size);
                // The JPEG file transfer starts from this copy where the picture is a JPEG.
                if (CloseOutputFile(copy) && written) {
                    snprintf(StagedOrigin.OriginalPath, sizeof StagedOrigin.OriginalPath, "%s", route.srcPath);
                    StagedOrigin.OriginalJpeg = ReadJpegComponents(buffer, size, &StagedOrigin.OriginalComponents);
                }
            }
            if (route.processing != nullptr) route.processing(index);
            if (route.companion && route.fillPropertyTexts != nullptr) route.fillPropertyTexts(index);
            if (!route.libraryRoute) {
                if (DecodePictureToBmp(buffer, size, route.dstPath, 0) == 0) status = 0;
                // The picture's memory is given back before the sound memos are loaded; the null
                // makes the free at the end harmless.
                free(buffer);
                buffer = nullptr;
                if (route.companion && record.soundCount > 0 && route.loadSoundMemos != nullptr)
                    route.loadSoundMemos(index);
            } else if (route.libraryConvert != nullptr) {
                status = route.libraryConvert(index, buffer, size) == 0 ? 0 : -1;
            }
        }
    }
    free(buffer);
    FileClose(file);
    return status;
}
