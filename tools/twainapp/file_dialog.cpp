/*
 * Answers a file dialog by keyboard while the call that opened it is still blocking. Arming stores
 * a path and starts a thread timer, whose ticks are dispatched by the dialog's own modal loop,
 * find the dialog, answer it and disarm. Arm on the thread that will show the dialog, since only
 * that thread's windows are searched.
 */
#include "file_dialog.h"

#include <windows.h>

#include "window_tools.h"

namespace twainapp {

namespace {

constexpr int kFileNameEdit = 0x480;   // edt1
constexpr int kFileNameCombo = 0x47c;  // cmb13

std::string Pending;
bool Armed = false;
int Answered = 0;
UINT_PTR Timer = 0;

struct Found {
    HWND dialog = nullptr;
    HWND name = nullptr;
};

// Returning FALSE stops the enumeration at the first visible dialog holding either name control.
BOOL CALLBACK FindFileDialog(HWND window, LPARAM param) {
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    HWND name = GetDlgItem(window, kFileNameEdit);
    if (name == nullptr) name = GetDlgItem(window, kFileNameCombo);
    if (name == nullptr) return TRUE;
    auto* found = reinterpret_cast<Found*>(param);
    found->dialog = window;
    found->name = name;
    return FALSE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!Armed) return;
    Found found;
    EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, reinterpret_cast<LPARAM>(&found));
    if (found.dialog == nullptr) return;
    Armed = false;
    KillTimer(nullptr, Timer);
    Timer = 0;
    BringToFront(found.dialog);
    // The keys of a shortcut that opened the dialog may still be held: the user lets them go.
    for (WORD key : {VK_MENU, VK_CONTROL, VK_SHIFT})
        if (GetKeyState(key) < 0) SendKey(key, true);
    // An empty path means cancel.
    if (Pending.empty()) {
        PressKey(VK_ESCAPE);
    } else {
        SetWindowTextA(found.name, Pending.c_str());
        SetFocus(found.name);
        PressKey(VK_RETURN);
    }
    ++Answered;
}

}  // namespace

void AnswerNextFileDialog(const std::string& path) {
    Pending = path;
    Armed = true;
    // Arming again before a dialog appears replaces the path and keeps the running timer.
    if (Timer == 0) Timer = SetTimer(nullptr, 0, 100, Tick);
}

int FileDialogsAnswered() { return Answered; }

}  // namespace twainapp
