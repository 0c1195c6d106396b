// Window helpers of the TWAIN test application: real key input, window captures and
// their PNG and BMP files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace twainapp {

// A window's caption; empty for no window.
std::string Caption(HWND window);

// Brings a window to the front and gives it the keyboard focus.
bool BringToFront(HWND window);

// One key going down or up, as real input (SendInput).
bool SendKey(WORD virtualKey, bool up);
// Down and up.
bool PressKey(WORD virtualKey);

// A left click (or two, as a double click) at a point of a window's client area, as real
// mouse input (SendInput).
bool ClickAt(HWND window, int x, int y);
bool DoubleClickAt(HWND window, int x, int y);

// A window's client area as 24-bit pixels, top row first.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue per pixel

    COLORREF At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

// Copies what the window's client area shows from the screen.
bool CaptureClient(HWND window, Capture* capture);
// Copies the whole window, frame and caption included, as the screen shows it: what the X
// server holds, not what the window has drawn but not yet put on screen.
bool CaptureOnScreen(HWND window, Capture* capture);
// Copies an area of the screen, in screen coordinates (a window and the list it has dropped).
bool CaptureScreenArea(const RECT& area, Capture* capture);

bool WritePng(const std::string& path, const Capture& capture);
bool WriteBmp(const std::string& path, const Capture& capture);

// The folder for artefacts such as screenshots: LMT_ARTEFACTS if set, else the current folder.
std::string ArtefactPath(const std::string& name);

}  // namespace twainapp
