// A local picture's last-write time through Win32 file times.
#include <windows.h>

#include "load.h"

bool LocalFileWriteTime(FileHandle file, uint64_t* localTime, LocalTimeParts* parts, bool* partsValid) {
    *partsValid = false;
    FILETIME written{};
    if (!GetFileTime(reinterpret_cast<HANDLE>(file), nullptr, nullptr, &written)) return false;
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&written, &local)) return false;
    *localTime = (uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime;
    SYSTEMTIME broken{};
    if (!FileTimeToSystemTime(&local, &broken)) return true;
    *parts = LocalTimeParts{broken.wYear, broken.wMonth, broken.wDay, broken.wHour, broken.wMinute, broken.wSecond};
    *partsValid = true;
    return true;
}
