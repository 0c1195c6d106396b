// Walks an installer's or uninstaller's pages as a user does: on each page it writes a
// screenshot and the page's texts, then presses the default button (Next, Install, Uninstall,
// Finish; Yes or OK in a message box). A finish page's "Open the user guide" is unticked first,
// so that no browser starts.
//   installer_pages.exe TITLE NAME   TITLE: the wizard's caption (inner pages add their name to it);
//                                    NAME: the screenshots' prefix,
//                                    written as NAME-NN.png into the artefacts folder
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "window_tools.h"

namespace {

constexpr int kChildRect = 1018;       // the wizard's frame for its pages
constexpr int kMessageText = 0xFFFF;   // a message box's text
constexpr DWORD kWaitLimit = 120000;   // for the whole walk

struct Found {
    std::string title;
    HWND wizard = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK FindWindows(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    char title[256] = {}, cls[64] = {};
    GetWindowTextA(window, title, sizeof title);
    GetClassNameA(window, cls, sizeof cls);
    // The caption is the title, and on inner pages the title followed by the page's name.
    if (!IsWindowVisible(window) || std::string(title).rfind(found->title, 0) != 0 || std::string(cls) != "#32770")
        return TRUE;
    if (GetDlgItem(window, kChildRect) != nullptr) found->wizard = window;
    else if (GetDlgItem(window, kMessageText) != nullptr) found->box = window;
    return TRUE;
}

struct Control {
    HWND window;
    std::string cls, text;
    int id;
};

BOOL CALLBACK ListControl(HWND window, LPARAM data) {
    if (!IsWindowVisible(window)) return TRUE;
    char text[1024] = {}, cls[64] = {};
    GetClassNameA(window, cls, sizeof cls);
    // Edit fields answer WM_GETTEXT across processes too; GetWindowText would not ask them.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, nullptr);
    reinterpret_cast<std::vector<Control>*>(data)->push_back({window, cls, text, GetDlgCtrlID(window)});
    return TRUE;
}

std::vector<Control> Controls(HWND window) {
    std::vector<Control> controls;
    EnumChildWindows(window, ListControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

std::string Signature(const std::vector<Control>& controls) {
    std::string s;
    for (const Control& c : controls) s += c.cls + "|" + c.text + "\n";
    return s;
}

bool Shoot(HWND window, const std::string& name, int step) {
    twainapp::Capture capture;
    char file[64];
    std::snprintf(file, sizeof file, "-%02d.png", step);
    const std::string path = twainapp::ArtefactPath(name + file);
    if (!twainapp::CaptureOnScreen(window, &capture) || !twainapp::WritePng(path, capture)) return false;
    std::printf("screenshot %s%s\n", name.c_str(), file);
    return true;
}

void Print(const char* kind, int step, const std::vector<Control>& controls) {
    std::printf("page %02d %s\n", step, kind);
    for (const Control& c : controls) {
        if (c.text.empty()) continue;
        std::string text = c.text;
        for (char& ch : text) if (ch == '\r' || ch == '\n') ch = ' ';
        const bool enabled = IsWindowEnabled(c.window) != FALSE;
        const bool readOnly = c.cls == "Edit" && (GetWindowLongA(c.window, GWL_STYLE) & ES_READONLY) != 0;
        std::printf("  %s %d%s%s: %s\n", c.cls.c_str(), c.id, enabled ? "" : " (disabled)", readOnly ? " (read-only)" : "",
                    text.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: installer_pages TITLE NAME\n");
        return 2;
    }
    const std::string name = argv[2];
    std::string last;
    int step = 0;
    bool seen = false;
    DWORD goneSince = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitLimit) {
        Found found{argv[1]};
        EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&found));
        if (found.box != nullptr) {
            Sleep(300);  // drawn
            ++step;
            Print("message", step, Controls(found.box));
            if (!Shoot(found.box, name, step)) return 1;
            HWND button = GetDlgItem(found.box, IDYES);
            if (button == nullptr) button = GetDlgItem(found.box, IDOK);
            PostMessageA(button, BM_CLICK, 0, 0);
            Sleep(500);
            continue;
        }
        if (found.wizard == nullptr) {
            if (seen) {
                if (goneSince == 0) goneSince = GetTickCount();
                if (GetTickCount() - goneSince > 3000) return 0;
            }
            Sleep(100);
            continue;
        }
        seen = true;
        goneSince = 0;
        HWND next = GetDlgItem(found.wizard, IDOK);
        const std::vector<Control> controls = Controls(found.wizard);
        const std::string signature = Signature(controls);
        // A page is ready when its default button can be pressed and it has stopped changing.
        if (next == nullptr || !IsWindowEnabled(next) || signature == last) {
            Sleep(100);
            continue;
        }
        Sleep(400);
        if (Signature(Controls(found.wizard)) != signature) continue;
        last = signature;
        ++step;
        Print("wizard", step, controls);
        if (!Shoot(found.wizard, name, step)) return 1;
        for (const Control& c : controls)
            if (c.cls == "Button" && c.text == "Open the user guide") SendMessageA(c.window, BM_SETCHECK, BST_UNCHECKED, 0);
        PostMessageA(next, BM_CLICK, 0, 0);
        Sleep(300);
    }
    std::fprintf(stderr, "installer_pages: the pages did not end within %lu s\n", kWaitLimit / 1000);
    return 1;
}
