// The companion application's side of the source's hidden window "VERARIZ_WND": attaching, and
// fetching the data of the entry just acquired.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace companion {

// The companion window of an opened source, or null.
HWND FindCompanionWindow();

// DTW_ATTACH with `value` (non-zero); true when the source answered 1.
bool Attach(HWND window, LPARAM value);

// What one entry gave.
struct EntryData {
    LRESULT soundOnly = 0;
    LRESULT hasSound = 0;
    std::vector<std::string> properties;  // the texts handed out before the first 0
    bool extraProperty = false;           // a text came after the ninth
    LRESULT saveSound = 1;                // DTW_SAVESOUND's answer
    LRESULT copyTif = 1;                  // DTW_COPYTIF's answer
};

// Asks for everything of the entry just acquired, in the order a companion does: sound-only, sound,
// the property texts until the source answers 0 (at most ten calls), the sound memo saved as
// `wavPath` and the second file copied to `tifPath`.
EntryData FetchEntry(HWND window, const std::string& wavPath, const std::string& tifPath);

// A path handed over in a global atom; the atom is deleted after the call.
LRESULT SendPath(HWND window, UINT message, const std::string& path);

}  // namespace companion
