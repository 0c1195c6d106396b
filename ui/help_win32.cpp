// Help from F1 and the help buttons: the help file through WinHelp where it is installed; else
// the user guide at the section for the help key, in the system's browser. Where neither can be
// shown, a message names the guide's file and the debug log says why.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "../source/source.h"
#include "help.h"
#include "ui_win32.h"

namespace {

// How long a browser that was started may take to fail before the guide counts as shown.
constexpr DWORD kBrowserFailWait = 2000;

bool FileExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void LogHelp(const std::string& text) { WriteSourceLog(("Help: " + text + "\r\n").c_str()); }

// Waits for a started browser while the windows keep painting: a browser that ends at once with a
// failure showed nothing; one that runs on, or hands the page to a running one, showed it.
bool BrowserStayedUp(HANDLE process, const char* program) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= kBrowserFailWait) return true;
        const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, kBrowserFailWait - waited, QS_PAINT);
        if (r == WAIT_OBJECT_0) {
            DWORD code = 0;
            if (!GetExitCodeProcess(process, &code) || code == 0) return true;
            char text[64];
            std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(code));
            LogHelp(std::string("the browser ") + program + " ended at once with code " + text);
            return false;
        }
        if (r != WAIT_OBJECT_0 + 1) return true;
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&message);
    }
}

// The browser that opens .html files, given the address (a plain open of a file URL would drop
// its section); the address alone where no browser is registered.
bool OpenInSystemBrowser(HWND owner, const char* url, const char* guidePath) {
    char browser[MAX_PATH] = {};
    const auto found = reinterpret_cast<INT_PTR>(FindExecutableA(guidePath, nullptr, browser));
    if (found <= 32) LogHelp("no program is registered for .html files (FindExecutable " + std::to_string(found) + ")");
    const std::string parameters = std::string("\"") + url + "\"";
    SHELLEXECUTEINFOA run{};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.hwnd = owner;
    run.lpVerb = "open";
    run.lpFile = found > 32 ? browser : url;
    run.lpParameters = found > 32 ? parameters.c_str() : nullptr;
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&run)) {
        LogHelp(std::string("opening ") + run.lpFile + " failed (error " + std::to_string(GetLastError()) +
                ", result " + std::to_string(reinterpret_cast<INT_PTR>(run.hInstApp)) + ")");
        return false;
    }
    if (run.hProcess == nullptr) return true;
    const bool shown = BrowserStayedUp(run.hProcess, run.lpFile);
    CloseHandle(run.hProcess);
    return shown;
}

void ShowHelpUnavailable(HWND owner, const std::string& guide) {
    char format[256] = {};
    LoadStringA(ModuleInstance, IDS_HELP_UNAVAILABLE, format, sizeof format);
    char text[512];
    std::snprintf(text, sizeof text, format, guide.c_str());
    SourceMessageBox(owner, text, ModuleUi.CaptionText, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool (*BrowseCall)(HWND owner, const char* url, const char* guidePath) = OpenInSystemBrowser;

void OpenHelp(HWND owner, const char* key) {
    const std::string guide = std::string(SourceFolder) + "\\guide.html";
    const char* helpFile = ModuleUi.HelpFilePath;
    if (FileExists(helpFile)) {
        if (HelpCall(owner, helpFile, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(key))) return;
        LogHelp(std::string("WinHelp could not show ") + helpFile);
    }
    if (!FileExists(guide.c_str())) {
        LogHelp(std::string("neither the help file ") + helpFile + " nor the user guide " + guide + " is installed");
    } else {
        const std::string url = GuideUrl(guide.c_str(), GuideSectionForHelpKey(key));
        if (BrowseCall(owner, url.c_str(), guide.c_str())) return;
        LogHelp("the user guide " + guide + " could not be shown");
    }
    ShowHelpUnavailable(owner, guide);
}
