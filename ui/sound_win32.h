// Sound memos on the main window: loading the current picture's memo, playing, pausing and
// resuming it through the platform's wave output, the remaining time while it plays, stopping,
// and saving it as one WAV file.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "memo.h"

// Message ids.
constexpr UINT kTextSoundSaveError = 37;  // saving failed
constexpr UINT kTextSoundPlayError = 38;  // no wave output opens

// Playback states.
enum : int16_t { kSoundStopped = 0, kSoundPlaying = 1, kSoundPaused = 2 };

// The loaded memo's joined sound (its owner, files and lengths are SoundMemo's, sound.h).
extern SoundMemoData LoadedSound;
// 0 when the loaded memo is usable.
extern int16_t SoundLoadStatus;
extern int16_t SoundPlayState;
extern HWAVEOUT SoundOutput;
// The position timer (id 3, 50 ms) while a memo plays or is paused, else 0.
extern UINT_PTR SoundTimer;

// True while LoadSoundMemo reads the memo's files: the camera layer draws their progress.
bool SoundMemoLoading();
// Loads the memo that SoundMemo describes; 0 on success. On failure the memo is released.
int16_t LoadSoundMemo();
// Stops playback, closes the wave output and releases the memo and its list.
void FreeSoundMemo();
// Stops playback.
void StopSoundMemo();
// Play: play, pause or resume the current picture's memo.
void PlaySoundMemo();
// Save Sound: the memo as a WAV file the user chooses.
void SaveSoundMemo();
// The position timer's tick.
void OnSoundTimer();

// Writes the loaded memo to `path`: its header block with the RIFF and data sizes rewritten,
// then the data. False unless both were written whole.
bool WriteSoundMemoFile(const char* path);
