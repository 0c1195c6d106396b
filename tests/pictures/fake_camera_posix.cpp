// Stand-ins for the camera link's file operations and hooks in native tests: local files only.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "files.h"
#include "transfer.h"

// Local files and folders answer the camera link's calls here. A file handle is the descriptor
// itself; a listing handle is the address of a heap array that `ListOpen` fills, `ListRead` copies
// out and `ListClose` frees.
int StorageMode = 0;
char CatalogRoot[kCatalogRootSize] = {};

int16_t FileOpen(const char* path, int32_t, FileHandle* handle) {
    const int fd = open(path, O_RDONLY);
    *handle = fd;
    return fd < 0 ? -1 : 0;
}

int16_t FileClose(FileHandle handle) {
    // The -1 left by a failed open is skipped.
    if (handle > 0) close(static_cast<int>(handle));
    return 0;
}

int16_t FileSize(FileHandle handle, uint32_t* size) {
    const off_t end = lseek(static_cast<int>(handle), 0, SEEK_END);
    // Back to the start, because `FileReadWhole` reads from the current position.
    lseek(static_cast<int>(handle), 0, SEEK_SET);
    *size = end < 0 ? 0 : static_cast<uint32_t>(end);
    return end < 0 ? -1 : 0;
}

int16_t FileReadWhole(uint8_t* buffer, FileHandle handle, uint32_t* size) {
    uint32_t done = 0;
    // `read` may deliver less than asked, so it repeats until the size is reached, the file ends
    // or an error occurs.
    while (done < *size) {
        const ssize_t n = read(static_cast<int>(handle), buffer + done, *size - done);
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    const bool ok = done == *size;
    *size = done;
    return ok ? 0 : -1;
}

int16_t ListOpen(const char* path, ListingHandle* listing) {
    DIR* dir = opendir(path);
    if (dir == nullptr) return -1;
    // Zeroed memory leaves `inUse` at 0 in the slots after the last name.
    auto* entries = static_cast<ListingEntry*>(calloc(kListingSlots, sizeof(ListingEntry)));
    int n = 0;
    while (dirent* found = readdir(dir)) {
        // Further names are dropped once the listing is full.
        if (n == kListingEntries) break;
        entries[n].inUse = 1;
        entries[n].continuation = 1;
        strncpy(entries[n].name, found->d_name, sizeof entries[n].name);
        ++n;
    }
    closedir(dir);
    *listing = reinterpret_cast<ListingHandle>(entries);
    return 0;
}

int16_t ListPrepare(ListingHandle) { return 0; }

int16_t ListRead(ListingEntry* entries, ListingHandle listing) {
    memcpy(entries, reinterpret_cast<const ListingEntry*>(listing), kListingBufferSize);
    return 0;
}

int16_t ListClose(ListingHandle listing) {
    free(reinterpret_cast<ListingEntry*>(listing));
    return 0;
}
