// The main window's buttons, portable part: which buttons are enabled, the Mark button's look,
// the Tab order, and the sound-memo list that follows the current picture.
#pragma once

#include <cstdint>

#include "ui.h"

// What the enabling rules read besides the dialog state.
struct ButtonConditions {
    bool blocked;            // an operation runs, a secondary dialog is open or a request is pending
    bool soundPlaying;       // the sound timer runs
    bool companionAttached;  // a companion application is attached
};

// Button 4's Cancel look; its disabled look stays that of the Erase look.
constexpr uint32_t kMarkCancelNormal = 1281;
constexpr uint32_t kMarkCancelPressed = 1280;
constexpr uint32_t kMarkCancelFocused = 1282;

// True for the buttons whose enabled flag the rules recompute.
bool IsManagedButton(int16_t index);

// Recomputes the managed buttons' enabled flags and button 4's look (MarkCancelLook and its
// bitmaps) from the gallery, the selection and `conditions`.
void ApplyButtonRules(DialogState* state, const ButtonConditions& conditions);

// The button Tab (or Shift+Tab when `backwards`) moves the focus to from FocusedButton.
int16_t NextTabStopOf(const DialogState& state, bool backwards);

// The loaded sound memo's list: whose memo it is, its files and how much of it is played.
struct LoadedSoundMemo {
    int16_t owner;       // gallery index, -1 when none
    int16_t fileCount;
    char folder[kPathSize];
    char (*names)[13];   // fileCount names, 12 characters and a zero each
    uint32_t dataLength; // total length in bytes
    uint32_t position;   // played position in bytes
};
extern LoadedSoundMemo SoundMemo;

// Frees the list's names; owner -1, no files, lengths 0.
void ReleaseSoundMemoList(LoadedSoundMemo* memo);

// Keeps the list in step with CurrentPicture: `unload` drops a list of another picture; for a
// current picture with sound memos and no list, copies its names and folder and adds up the
// files' sizes by `fileSize` (0 for a file that cannot be opened). True when the current picture
// has sound memos.
bool KeepSoundMemoInStep(const DialogState& state, LoadedSoundMemo* memo, void (*unload)(),
                         uint32_t (*fileSize)(const char* path));
