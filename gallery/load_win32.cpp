// A local picture's last-write time through Win32 file times, one file at a time or a folder at once.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

// The folder's entries as one find-first search reports them, sorted by upper-cased name.
struct FolderTimes {
    struct Entry {
        char name[13];  // an 8.3 name in capitals
        FILETIME written;
    };
    std::vector<Entry> entries;
    // The last conversion to local time: within one quarter hour the offset stays the same.
    uint64_t quarter = ~uint64_t{0};
    int64_t bias = 0;
};

namespace {

// Changes of the local offset fall on whole quarter hours.
constexpr uint64_t kIntervalsPerQuarterHour = 15ull * 60 * 10000000;

// An 8.3 name in capitals into `to`; false for a longer name, which no picture record holds.
bool UpperName(const char* name, char* to) {
    int i = 0;
    for (; name[i] != 0; ++i) {
        if (i == 12) return false;
        const char c = name[i];
        to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    to[i] = 0;
    return true;
}

bool NameLess(const FolderTimes::Entry& a, const FolderTimes::Entry& b) { return strcmp(a.name, b.name) < 0; }

}  // namespace

FolderTimes* ReadFolderTimes(const char* folder) {
    char pattern[MAX_PATH + 4];
    const int length = lstrlenA(folder);
    if (length <= 0 || length >= MAX_PATH) return nullptr;
    wsprintfA(pattern, folder[length - 1] == '\\' ? "%s*" : "%s\\*", folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return nullptr;
    auto* times = new (std::nothrow) FolderTimes;
    if (times != nullptr) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            FolderTimes::Entry entry{};
            if (!UpperName(found.cFileName, entry.name)) continue;
            entry.written = found.ftLastWriteTime;
            times->entries.push_back(entry);
        } while (FindNextFileA(search, &found));
        std::sort(times->entries.begin(), times->entries.end(), NameLess);
    }
    FindClose(search);
    return times;
}

bool FolderWriteTime(FolderTimes* times, const char* name, uint64_t* localTime, LocalTimeParts* parts,
                     bool* partsValid) {
    *partsValid = false;
    if (times == nullptr) return false;
    FolderTimes::Entry wanted{};
    if (!UpperName(name, wanted.name)) return false;
    auto at = std::lower_bound(times->entries.begin(), times->entries.end(), wanted, NameLess);
    if (at == times->entries.end() || strcmp(at->name, wanted.name) != 0) return false;
    const uint64_t utc = (uint64_t{at->written.dwHighDateTime} << 32) | at->written.dwLowDateTime;
    const uint64_t quarter = utc / kIntervalsPerQuarterHour;
    if (quarter != times->quarter) {
        FILETIME local{};
        if (!FileTimeToLocalFileTime(&at->written, &local)) return false;
        times->bias = static_cast<int64_t>((uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime) -
                      static_cast<int64_t>(utc);
        times->quarter = quarter;
    }
    *localTime = static_cast<uint64_t>(static_cast<int64_t>(utc) + times->bias);
    FILETIME local{static_cast<DWORD>(*localTime), static_cast<DWORD>(*localTime >> 32)};
    SYSTEMTIME broken{};
    if (!FileTimeToSystemTime(&local, &broken)) return true;
    *parts = LocalTimeParts{broken.wYear, broken.wMonth, broken.wDay, broken.wHour, broken.wMinute, broken.wSecond};
    *partsValid = true;
    return true;
}

void FreeFolderTimes(FolderTimes* times) { delete times; }
