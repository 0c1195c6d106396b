// The steps of an acquisition that serve an attached companion application: a sound memo alone
// staged as a placeholder image, the entry's sound memos loaded for it, the nine property texts,
// and the sound memo written when the companion asks.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "acquire_pending.h"
#include "../pictures/companion_texts.h"
#include "../pictures/library_route.h"
#include "../pictures/output_file.h"
#include "sound_win32.h"
#include "../source/companion.h"
#include "../source/frame_win32.h"
#include "sound.h"
#include "ui_win32.h"

namespace {

// True while a memo loads for the companion: the companion cannot save a memo half joined.
bool CompanionMemoLoading = false;
// The entry whose memo acquisition loaded for the companion, -1 for none.
int16_t CompanionMemoOwner = -1;

void LoadText(uint16_t id, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (LoadStringA(ModuleInstance, id, out, static_cast<int>(size)) <= 0) out[0] = '\0';
}

const PictureRecord* Record(int16_t index) {
    if (Dialog == nullptr || index < 0 || index >= Dialog->PictureCount) return nullptr;
    return &Dialog->Pictures[index];
}

// The player is busy while it plays or pauses a memo, or loads or saves one.
bool PlayerBusy() {
    return SoundPlayState != kSoundStopped || SoundTimer != 0 || CompanionMemoLoading ||
           ModuleUi.PendingRequest == kRequestPlaySound || ModuleUi.PendingRequest == kRequestSaveSound;
}

bool SaveForCompanion(const char* path) {
    if (PlayerBusy() || SoundLoadStatus != 0) return false;
    // Only the memo of the entry just acquired, never one an earlier entry left loaded.
    if ((AcquiredHasSound == 0 && AcquiredSoundOnly == 0) || SoundMemo.owner == -1 ||
        SoundMemo.owner != CompanionMemoOwner)
        return false;
    return WriteSoundMemoFile(path);
}

// Makes the record's memo the loaded one; 0 when it loaded.
int16_t LoadMemoOf(const PictureRecord& record, int16_t index) {
    if (SoundMemo.owner != -1 || SoundMemo.names != nullptr || LoadedSound.header != nullptr) FreeSoundMemo();
    CompanionSaveSound = SaveForCompanion;
    CompanionMemoOwner = -1;
    if (record.soundCount <= 0 || record.soundNames == nullptr) return -1;
    auto* names = static_cast<char(*)[13]>(calloc(static_cast<size_t>(record.soundCount), 13));
    if (names == nullptr) return -1;
    const char* slots = static_cast<const char*>(record.soundNames);
    for (int i = 0; i < record.soundCount; ++i) memcpy(names[i], slots + i * 13, 12);
    SoundMemo.owner = index;
    SoundMemo.fileCount = record.soundCount;
    SoundMemo.names = names;
    snprintf(SoundMemo.folder, sizeof SoundMemo.folder, "%.*s", static_cast<int>(sizeof record.folder),
             record.folder);
    CompanionMemoLoading = true;
    const int16_t result = LoadSoundMemo();
    CompanionMemoLoading = false;
    if (result == 0) CompanionMemoOwner = index;
    return result;
}

void FillLabels(const PictureRecord& record) {
    FillPropertyLabels(PropertyTable, record.dateTime, LoadText);
    RefillPropertyTable();
}

}  // namespace

int16_t StageSoundOnlyEntry(int16_t index) {
    const PictureRecord* record = Record(index);
    if (record == nullptr || record->soundCount <= 0) return -1;
    AcquiredSoundOnly = 1;
    // The memo's date and time, so that the companion never reads the last picture's texts.
    FillLabels(*record);
    // A memo that did not load stages nothing: the staged image stays as it was.
    if (LoadMemoOf(*record, index) != 0) return -1;
    OutputFile* file = OpenOutputFile(ModuleUi.WorkingFiles[kWorkingDst]);
    if (file == nullptr) return -1;
    uint8_t placeholder[kPlaceholderSize];
    MakePlaceholderBitmap(placeholder);
    const bool written = WriteOutputFile(file, placeholder, sizeof placeholder);
    const bool closed = CloseOutputFile(file);
    return written && closed ? 0 : -1;
}

void FillPropertyTexts(int16_t index) {
    if (const PictureRecord* record = Record(index)) FillLabels(*record);
}

void LoadCompanionSoundMemos(int16_t index) {
    if (const PictureRecord* record = Record(index)) LoadMemoOf(*record, index);
}

void CompletePropertyValues(int16_t) {
    if (PicturePropertiesStatus == 0) AppendPropertyValues(PropertyTable, PictureProperties, LoadText);
    // Without property records the picture's own components still tell its colour.
    else AppendColourValue(PropertyTable[1], PictureHasColour, LoadText);
}
