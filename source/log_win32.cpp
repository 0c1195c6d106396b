// The debug log "c:\twsrc.log": opened at its first line, written through that one handle until
// MSG_OPENDS deletes it or MSG_CLOSEDS ends the session, and created again when missing.
#include <cstring>

#include "frame_win32.h"

namespace {

constexpr const char* kLogPath = "c:\\twsrc.log";

// The open log, or INVALID_HANDLE_VALUE.
HANDLE LogFile = INVALID_HANDLE_VALUE;

// Append-only access puts every line at the file's current end, after the lines that another
// process with the source open may have added. Each line goes straight to the system, never into
// a buffer of ours, so a crash of the application loses none of it. The log is not shared for
// deleting: another process's MSG_OPENDS then leaves it in place rather than losing our lines.
HANDLE OpenLog() {
    return CreateFileA(kLogPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void WriteSourceLog(const char* text) {
    if (LogFile == INVALID_HANDLE_VALUE) LogFile = OpenLog();
    if (LogFile == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(LogFile, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void CloseSourceLog() {
    if (LogFile != INVALID_HANDLE_VALUE) CloseHandle(LogFile);
    LogFile = INVALID_HANDLE_VALUE;
}

void DeleteSourceLog() {
    CloseSourceLog();
    DeleteFileA(kLogPath);
}
