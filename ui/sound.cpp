// The loaded sound memo's list, kept in step with the current picture.
#include "sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

LoadedSoundMemo SoundMemo = {-1, 0, {}, nullptr, 0, 0};

namespace {

int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

// Clearing names after the free lets this run again on an empty list; KeepSoundMemoInStep takes an
// owner of -1 for no list.
void ReleaseSoundMemoList(LoadedSoundMemo* memo) {
    free(memo->names);
    memo->names = nullptr;
    memo->owner = -1;
    memo->fileCount = 0;
    memo->folder[0] = '\0';
    memo->dataLength = 0;
    memo->position = 0;
}

bool KeepSoundMemoInStep(const DialogState& state, LoadedSoundMemo* memo, void (*unload)(),
                         uint32_t (*fileSize)(const char* path)) {
    const int current = state.CurrentPicture;
    const int count = Min(state.PictureCount, kMaxPictures);
    // The unload call has to set the owner back to -1, or the test below returns before a list is
    // built for the new picture. It comes before the range check so that an old list goes even
    // when no picture is current.
    if (memo->owner != -1 && memo->owner != current) unload();
    if (current < 0 || current >= count) return false;
    const PictureRecord& picture = state.Pictures[current];
    const bool hasSound = picture.soundCount > 0 && picture.soundNames != nullptr;
    if (!hasSound || memo->owner != -1) return hasSound;

    auto* names = static_cast<char(*)[13]>(calloc(static_cast<size_t>(picture.soundCount), 13));
    if (names == nullptr) return hasSound;
    const char* slots = static_cast<const char*>(picture.soundNames);
    // Slot i starts at i * 13, the third at 26; the last byte of each name stays zero from calloc
    // and ends it.
    for (int i = 0; i < picture.soundCount; ++i) memcpy(names[i], slots + i * 13, 12);
    free(memo->names);
    memo->names = names;
    memo->owner = static_cast<int16_t>(current);
    memo->fileCount = picture.soundCount;
    // The precision bounds the read if picture.folder fills its array without a zero.
    snprintf(memo->folder, sizeof memo->folder, "%.*s", static_cast<int>(sizeof picture.folder), picture.folder);
    memo->position = 0;
    uint32_t total = 0;
    for (int i = 0; i < memo->fileCount; ++i) {
        char path[kPathSize + 16];
        const int length = snprintf(path, sizeof path, "%s%s", memo->folder, names[i]);
        if (length <= 0 || length >= kPathSize) continue;  // a path the platform cannot open
        total += fileSize(path);
    }
    memo->dataLength = total;
    return hasSound;
}
