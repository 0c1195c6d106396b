// Commands and state of the main window whose work comes with later parts of the source: until
// they arrive the commands answer nothing. Each is replaced by its own module, by name.
#pragma once

#include <windows.h>

#include <cstdint>

// Play, Stop and Save Sound (buttons 12 to 14, Alt+S) and the memo they work on.
#include "../sound/sound_win32.h"

// Erase All (button 1, Alt+E).
void EraseAllPictures();
// About (button 15): the About dialog, modeless over the main window.
void OpenAboutDialog();

// Nonzero while a companion application is attached.
extern uint32_t CompanionAttached;
