// The debug log "c:\twsrc.log", opened, appended and closed for every line.
#include <cstring>

#include "frame_win32.h"

namespace {
constexpr const char* kLogPath = "c:\\twsrc.log";
}

void WriteSourceLog(const char* text) {
    HANDLE file = CreateFileA(kLogPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A log that cannot be opened drops the line silently, so logging never changes a caller's
    // result.
    if (file == INVALID_HANDLE_VALUE) return;
    // OPEN_ALWAYS keeps an existing file but starts at offset 0; without this seek the new line
    // would overwrite the oldest ones.
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
}

void DeleteSourceLog() { DeleteFileA(kLogPath); }
