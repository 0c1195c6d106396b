#include "thumbnail_cache_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

uint64_t ThumbnailCacheBound = kDefaultCacheBound;

namespace {

// An entry's header is small; a file much larger than its thumbnail is not an entry of ours.
constexpr uint64_t kHeaderAllowance = 4096;

// Bytes the folder's files take, as this process last counted them; -1 before the first count.
int64_t CountedTotal = -1;
std::string CountedFolder;

bool EntryPath(uint32_t model, const char* path, bool create, std::string* out, std::string* folderOut = nullptr) {
    char folder[MAX_PATH] = {};
    if (!ThumbnailCacheFolder(folder, sizeof folder, create)) return false;
    *out = std::string(folder) + "\\" + CacheEntryName(model, path);
    if (folderOut != nullptr) *folderOut = folder;
    return true;
}

uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The cache files of the folder with their sizes and write times.
std::vector<CacheFileInfo> ListCacheFiles(const std::string& folder) {
    std::vector<CacheFileInfo> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string name = found.cFileName;
        if (!IsCacheFileName(name)) continue;
        files.push_back({name, (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                         FileTimeValue(found.ftLastWriteTime)});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

// Deletes the oldest files until the folder fits its bound, keeping `keep`; counts what is left.
void TrimFolder(const std::string& folder, const std::string& keep) {
    const std::vector<CacheFileInfo> files = ListCacheFiles(folder);
    int64_t total = 0;
    for (const CacheFileInfo& file : files) total += static_cast<int64_t>(file.size);
    for (size_t i : CacheFilesToDelete(files, ThumbnailCacheBound, keep))
        if (DeleteFileA((folder + "\\" + files[i].name).c_str())) total -= static_cast<int64_t>(files[i].size);
    CountedTotal = total;
    CountedFolder = folder;
}

// The size of an existing file, or -1.
int64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        DWORD done = 0;
        const DWORD chunk = bytes.size() - at > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size() - at);
        if (!WriteFile(file, bytes.data() + at, chunk, &done, nullptr) || done == 0) return false;
        at += done;
    }
    return true;
}

}  // namespace

bool ThumbnailCacheFolder(char* folder, size_t size, bool create) {
    char base[MAX_PATH] = {};
    // Only the user's own folder: where the platform does not give one, nothing is cached.
    const int flags = CSIDL_LOCAL_APPDATA | (create ? CSIDL_FLAG_CREATE : 0);
    if (FAILED(SHGetFolderPathA(nullptr, flags, nullptr, SHGFP_TYPE_CURRENT, base)) || base[0] == '\0') return false;
    const std::string owner = std::string(base) + "\\LMT_32";
    const std::string path = std::string(base) + kThumbnailCacheSubfolder;
    if (path.size() + kCacheEntryNameSize + 16 >= MAX_PATH || path.size() >= size) return false;
    if (create) {
        CreateDirectoryA(owner.c_str(), nullptr);
        CreateDirectoryA(path.c_str(), nullptr);
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    snprintf(folder, size, "%s", path.c_str());
    return true;
}

namespace {

uint8_t* FindEntry(const ThumbnailCacheKey& key, uint32_t* size) {
    std::string path;
    *size = 0;
    if (!EntryPath(key.model, key.path.c_str(), false, &path)) return nullptr;
    // No entry is larger than the bound; one for a known size is not much larger than that size.
    const uint64_t largest = key.size != 0 ? key.size + key.path.size() + kHeaderAllowance : ThumbnailCacheBound;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length{};
    uint8_t* entry = nullptr;
    DWORD read = 0;
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 &&
        static_cast<uint64_t>(length.QuadPart) <= largest) {
        entry = static_cast<uint8_t*>(malloc(static_cast<size_t>(length.QuadPart)));
        if (entry != nullptr && (!ReadFile(file, entry, static_cast<DWORD>(length.QuadPart), &read, nullptr) ||
                                 read != static_cast<DWORD>(length.QuadPart))) {
            free(entry);
            entry = nullptr;
        }
    }
    const uint8_t* bytes = nullptr;
    uint8_t* data = nullptr;
    uint32_t kept = 0;
    const bool whole = entry != nullptr && ParseCacheEntry(entry, read, key, &bytes, &kept);
    if (whole && (data = static_cast<uint8_t*>(malloc(kept))) != nullptr) {
        memcpy(data, bytes, kept);
        *size = kept;
        // A used entry counts as new: the entries used longest ago go first.
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        SetFileTime(file, nullptr, nullptr, &now);
    }
    CloseHandle(file);
    // Another key's entry under this path (an older file), or one damaged or cut short.
    if (!whole && DeleteFileA(path.c_str()) && CountedTotal >= length.QuadPart) CountedTotal -= length.QuadPart;
    free(entry);
    return data;
}

void KeepEntry(const ThumbnailCacheKey& key, const uint8_t* data) {
    std::string path, folder;
    if (data == nullptr || key.size == 0 || !EntryPath(key.model, key.path.c_str(), true, &path, &folder)) return;
    const std::vector<uint8_t> entry = EncodeCacheEntry(key, data);
    if (entry.size() > ThumbnailCacheBound) return;
    // Written aside and renamed into place: an interrupted write leaves only a file that is never read.
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%lu%s", static_cast<unsigned long>(GetCurrentProcessId()), kCacheTempExtension);
    const std::string aside = path.substr(0, path.size() - strlen(kCacheEntryExtension)) + suffix;
    HANDLE file = CreateFileA(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const bool written = WriteAll(file, entry);
    if (!CloseHandle(file) || !written) {
        DeleteFileA(aside.c_str());
        return;
    }
    const int64_t replaced = SizeOf(path);
    if (!MoveFileExA(aside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(aside.c_str());
        return;
    }
    if (CountedTotal < 0 || CountedFolder != folder) {
        TrimFolder(folder, CacheEntryName(key.model, key.path.c_str()));
        return;
    }
    CountedTotal += static_cast<int64_t>(entry.size()) - (replaced > 0 ? replaced : 0);
    if (static_cast<uint64_t>(CountedTotal) > ThumbnailCacheBound)
        TrimFolder(folder, CacheEntryName(key.model, key.path.c_str()));
}

void DropEntry(uint32_t model, const char* path) {
    std::string entry;
    if (path == nullptr || !EntryPath(model, path, false, &entry)) return;
    const int64_t size = SizeOf(entry);
    if (DeleteFileA(entry.c_str()) && CountedTotal >= 0 && size > 0) CountedTotal -= size;
}

}  // namespace

// The thumbnail loader runs inside the window's messages: nothing may throw out of these.
uint8_t* FindCachedThumbnail(const ThumbnailCacheKey& key, uint32_t* size) {
    try {
        return FindEntry(key, size);
    } catch (...) {
        *size = 0;
        return nullptr;
    }
}

void KeepCachedThumbnail(const ThumbnailCacheKey& key, const uint8_t* data) {
    try {
        KeepEntry(key, data);
    } catch (...) {
    }
}

void DropCachedThumbnail(uint32_t model, const char* path) {
    try {
        DropEntry(model, path);
    } catch (...) {
    }
}
