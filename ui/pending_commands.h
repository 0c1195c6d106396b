// Commands of the main window that live in files of their own (deletion, About, the sound memo
// player), and the companion's state.
#pragma once

#include <windows.h>

#include <cstdint>

// Play, Stop and Save Sound (buttons 12 to 14, Alt+S) and the memo they work on.
#include "sound_win32.h"

// Erase All (button 1, Alt+E).
void EraseAllPictures();
// About (button 15): the About dialog, modeless over the main window.
void OpenAboutDialog();

// Nonzero while a companion application is attached; nothing attaches yet.
extern uint32_t CompanionAttached;
