// The file operations on local folders through Win32 file calls; a listing is
// a movable global memory block.
#include <windows.h>

#include <cstring>
#include <string>

#include "files_local.h"

namespace {

// Carries out the local file calls on Win32 handles cast to and from FileHandle, and registers
// them as a table during start-up. Opening a listing scans the folder into a global memory block
// and hands out the block's handle, not an address, so reading has to lock the block while it
// copies. Closing frees the block.
HANDLE AsHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

int16_t OpenLocalFile(const char* path, int32_t mode, FileHandle* handle) {
    DWORD access = 0, disposition = OPEN_EXISTING;
    switch (mode) {
    case FILE_MODE_READ: access = GENERIC_READ; break;
    case FILE_MODE_WRITE: access = GENERIC_WRITE; break;
    case FILE_MODE_READWRITE: access = GENERIC_READ | GENERIC_WRITE; break;
    case FILE_MODE_CREATE: access = GENERIC_READ | GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    default:
        *handle = FileHandle(-1);
        return -1;
    }
    // Others may read the file while it is open here, but their attempts to open it for writing
    // fail.
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    *handle = reinterpret_cast<FileHandle>(h);
    return h == INVALID_HANDLE_VALUE ? -1 : 0;
}

int16_t CloseLocalFile(FileHandle handle) {
    CloseHandle(AsHandle(handle));
    return 0;
}

int16_t LocalFileSize(FileHandle handle, uint32_t* size) {
    DWORD n = GetFileSize(AsHandle(handle), nullptr);
    if (n == INVALID_FILE_SIZE) {
        *size = 0;
        return -1;
    }
    *size = n;
    return 0;
}

int16_t SeekLocalFile(FileHandle handle, int32_t origin, int32_t offset, int32_t* position) {
    DWORD method = origin == SEEK_ORIGIN_CURRENT ? FILE_CURRENT : origin == SEEK_ORIGIN_END ? FILE_END : FILE_BEGIN;
    DWORD at = SetFilePointer(AsHandle(handle), offset, nullptr, method);
    if (at == INVALID_SET_FILE_POINTER) return -1;
    if (position) *position = int32_t(at);
    return 0;
}

int16_t ReadLocalFile(uint8_t* buffer, FileHandle handle, uint32_t* size) {
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with fewer bytes, so a short read returns 0 and
    // only size shows it.
    BOOL ok = ReadFile(AsHandle(handle), buffer, *size, &read, nullptr);
    *size = read;
    return ok ? 0 : -1;
}

int16_t DeleteLocalFile(const char* path) { return DeleteFileA(path) ? 0 : -1; }

int16_t OpenLocalListing(const char* path, ListingHandle* listing) {
    *listing = 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kListingBufferSize);
    if (!block) return -1;
    ListingEntry* entries = static_cast<ListingEntry*>(GlobalLock(block));
    if (!entries) {
        GlobalFree(block);
        return -1;
    }
    LocalListing rule = LocalListingRule(path);
    // For catalogs, C:\Pictures becomes C:\Pictures\CTG*. The names found are still tested below,
    // because the search can match a file's short 8.3 name while cFileName holds its long one.
    std::string pattern = std::string(path) + (rule == LocalListing::Catalogs ? "\\CTG*" : "\\*");
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    // A search that finds nothing or fails leaves the listing empty, and the call still succeeds.
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (LocalListingTakes(rule, found.cFileName) && !AddLocalListingEntry(entries, &count, found.cFileName, rule))
                break;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // count is at most 384 here, so the end mark falls inside the 385 slots.
    std::memset(&entries[count], 0, sizeof(ListingEntry));
    GlobalUnlock(block);
    *listing = reinterpret_cast<ListingHandle>(block);
    return 0;
}

int16_t ReadLocalListing(ListingEntry* entries, ListingHandle listing) {
    HGLOBAL block = reinterpret_cast<HGLOBAL>(listing);
    const void* data = block ? GlobalLock(block) : nullptr;
    if (!data) return -1;
    // The whole 9240-byte block is copied whatever the number of names, so entries must have room
    // for all 385 slots.
    std::memcpy(entries, data, kListingBufferSize);
    GlobalUnlock(block);
    return 0;
}

int16_t CloseLocalListing(ListingHandle listing) {
    if (listing) GlobalFree(reinterpret_cast<HGLOBAL>(listing));
    return 0;
}

const LocalFileBackend kWin32LocalFiles = {OpenLocalFile, CloseLocalFile, LocalFileSize, SeekLocalFile, ReadLocalFile, DeleteLocalFile,
                                                OpenLocalListing, ReadLocalListing, CloseLocalListing};

// Registered before main() runs, so that the file operations reach local folders from the first call.
const bool Registered = (RegisterLocalFiles(&kWin32LocalFiles), true);

}  // namespace
