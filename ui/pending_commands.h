// Commands and state of the main window that are not built yet: their stand-ins say so in the
// debug log and do nothing.
#pragma once

#include <windows.h>

#include <cstdint>

// Erase All (button 1, Alt+E).
void EraseAllPictures();
// Play (button 12): play, pause or resume the current picture's sound memo.
void PlaySoundMemo();
// Stop (button 13).
void StopSoundMemo();
// Save Sound (button 14, Alt+S).
void SaveSoundMemo();
// Unloads the loaded sound memo and its list.
void FreeSoundMemo();
// About (button 15): the About dialog, modeless over the main window.
void OpenAboutDialog();

// Nonzero while a companion application is attached.
extern uint32_t CompanionAttached;
// The sound position timer while a memo plays, else 0.
extern UINT_PTR SoundTimer;
