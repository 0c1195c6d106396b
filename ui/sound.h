// The main window's sound memos, portable part: the list of the loaded memo, which follows the
// current picture.
#pragma once

#include <cstdint>

#include "ui.h"

// The loaded sound memo's list: whose memo it is, its files and how much of it is played.
struct LoadedSoundMemo {
    int16_t owner;  // gallery index, -1 when none
    int16_t fileCount;
    char folder[kPathSize];
    char (*names)[13];    // fileCount names, 12 characters and a zero each
    uint32_t dataLength;  // total length in bytes
    uint32_t position;    // played position in bytes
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
