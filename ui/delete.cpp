// Deletion of marked pictures and the erasing of a local gallery, by the files' names.
#include "delete.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "../base/progress.h"

namespace {

constexpr int kSoundSlot = 13;

// Compares at most n characters without regard to ASCII case, as the file systems match names.
int CompareNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
        // Both names ended together, so they are equal. Names that agree in all n characters
        // without a zero are equal too.
        if (ca == 0) return 0;
    }
    return 0;
}

// The picture's n-th sound file name (12 characters of its 13-byte slot).
void SoundName(const PictureRecord& picture, int n, char name[kPictureNameSize]) {
    const char* slots = static_cast<const char*>(picture.soundNames);
    std::memcpy(name, slots + n * kSoundSlot, 12);
    name[12] = '\0';
}

int SoundCount(const PictureRecord& picture) {
    // A null name table counts as no sounds, which keeps the callers' loops from reading through
    // it.
    return picture.soundNames != nullptr && picture.soundCount > 0 ? picture.soundCount : 0;
}

// folder + name, bounded like every path of the file operations; false when it does not fit.
bool JoinPath(const PictureRecord& picture, const char* name, char path[kPathSize]) {
    const size_t folder = strnlen(picture.folder, sizeof picture.folder);
    const size_t length = strnlen(name, kPictureNameSize);
    // Equality is refused too, as the closing zero needs a byte: 249 + 10 = 259 fits in 260, 250 +
    // 10 does not. No separator is added, so folder must already end with one.
    if (folder + length >= kPathSize) return false;
    std::memcpy(path, picture.folder, folder);
    std::memcpy(path + folder, name, length);
    path[folder + length] = '\0';
    return true;
}

bool SameFolder(const PictureRecord& picture, const char* folder) {
    return CompareNoCase(picture.folder, folder, sizeof picture.folder) == 0;
}

// True when a picture that is kept names this file of `owner` too.
bool NamedByKept(const PictureRecord* pictures, int count, const std::vector<bool>& doomed,
                 const PictureRecord& owner, const char* name) {
    for (int i = 0; i < count; ++i) {
        if (doomed[static_cast<size_t>(i)]) continue;
        const PictureRecord& kept = pictures[i];
        // The same name in another folder is another file and protects nothing.
        if (!SameFolder(kept, owner.folder)) continue;
        if (CompareNoCase(kept.pictureName, name, 12) == 0 || CompareNoCase(kept.thumbnailName, name, 12) == 0)
            return true;
        char sound[kPictureNameSize];
        for (int n = 0; n < SoundCount(kept); ++n) {
            SoundName(kept, n, sound);
            if (CompareNoCase(sound, name, 12) == 0) return true;
        }
    }
    return false;
}

// Deletes one named file of a picture; true when it is gone (or was never there to delete).
bool DeleteNamed(const PictureRecord& picture, const char* name, DeleteFileCall deleteFile) {
    char path[kPathSize];
    // A path that does not fit counts as a failed deletion.
    if (!JoinPath(picture, name, path)) return false;
    return deleteFile(path) == 0;
}

}  // namespace

bool AnyMarked(const PictureRecord* pictures, int count) {
    for (int i = 0; i < count; ++i)
        if (pictures[i].markedForDeletion) return true;
    return false;
}

int DeleteMarkedFiles(PictureRecord* pictures, int count, DeleteFileCall deleteFile) {
    // A negative count would turn into a huge size in the cast below.
    if (count < 0) count = 0;
    std::vector<bool> doomed(static_cast<size_t>(count));
    // The marks are copied first because the loop clears them as it goes. With pictures 0 and 1
    // marked, picture 0 is already unmarked when 1 is handled; only doomed still tells NamedByKept
    // that it is not kept.
    for (int i = 0; i < count; ++i) doomed[static_cast<size_t>(i)] = pictures[i].markedForDeletion != 0;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        PictureRecord& picture = pictures[i];
        if (!picture.markedForDeletion) continue;
        // The mark is cleared before the result is looked at, so it goes even after an earlier
        // failure.
        picture.markedForDeletion = 0;
        for (const char* name : {picture.pictureName, picture.thumbnailName}) {
            if (result != 1 || name[0] == '\0') continue;
            if (NamedByKept(pictures, count, doomed, picture, name)) continue;
            if (!DeleteNamed(picture, name, deleteFile)) result = 0;
        }
        if (result != 1) continue;
        char sound[kPictureNameSize];
        for (int n = 0; n < SoundCount(picture); ++n) {
            SoundName(picture, n, sound);
            if (sound[0] == '\0' || NamedByKept(pictures, count, doomed, picture, sound)) continue;
            if (!DeleteNamed(picture, sound, deleteFile)) result = 0;
        }
    }
    return result;
}

int EraseGalleryFiles(const PictureRecord* pictures, int count, DeleteFileCall deleteFile,
                      void (*progress)(int step)) {
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const PictureRecord& picture = pictures[i];
        for (const char* name : {picture.pictureName, picture.thumbnailName}) {
            if (result != 0 || name[0] == '\0') continue;
            if (!DeleteNamed(picture, name, deleteFile)) result = 1;
        }
        if (result == 0) {
            char sound[kPictureNameSize];
            for (int n = 0; n < SoundCount(picture); ++n) {
                SoundName(picture, n, sound);
                if (sound[0] != '\0' && !DeleteNamed(picture, sound, deleteFile)) result = 1;
            }
        }
        // With 4 pictures the steps are 5, 10, 15 and 21; the last picture gives exactly 21 for
        // any count. The product is taken in 64 bits so that a large index cannot overflow it.
        if (progress != nullptr) progress(static_cast<int>((int64_t{i} + 1) * kProgressSteps / count));
    }
    return result;
}
