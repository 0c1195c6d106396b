// Help from F1 and the help buttons: the help file through WinHelp where it is installed; where
// only the user guide is, the guide at the section for the help key, in the system's browser.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "../source/frame_win32.h"
#include "../source/source.h"
#include "help.h"
#include "ui_win32.h"

namespace {

bool FileExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The browser that opens .html files, given the address (a plain open of a file URL would drop
// its section); the address alone where no browser is registered.
bool OpenInSystemBrowser(HWND owner, const char* url, const char* guidePath) {
    char browser[MAX_PATH] = {};
    const auto found = reinterpret_cast<INT_PTR>(FindExecutableA(guidePath, nullptr, browser));
    const auto opened = reinterpret_cast<INT_PTR>(
        found > 32 ? ShellExecuteA(owner, "open", browser, url, nullptr, SW_SHOWNORMAL)
                   : ShellExecuteA(owner, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
    return opened > 32;
}

}  // namespace

bool (*BrowseCall)(HWND owner, const char* url, const char* guidePath) = OpenInSystemBrowser;

void OpenHelp(HWND owner, const char* key) {
    const std::string guide = std::string(SourceFolder) + "\\guide.html";
    if (FileExists(HelpFilePath) || !FileExists(guide.c_str())) {
        if (!FileExists(HelpFilePath)) WriteSourceLog("Help: neither the help file nor the user guide is installed\r\n");
        HelpCall(owner, HelpFilePath, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(key));
        return;
    }
    const std::string url = GuideUrl(guide.c_str(), GuideSectionForHelpKey(key));
    if (!BrowseCall(owner, url.c_str(), guide.c_str())) WriteSourceLog("Help: the user guide could not be opened\r\n");
}
