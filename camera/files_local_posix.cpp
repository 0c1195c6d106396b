// The file operations on local folders through POSIX calls, so that the
// native tests reach the listing rules; a listing is a heap block.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "files_local.h"

namespace {

// Carries out the local file calls on POSIX descriptors, with FileHandle holding the descriptor
// itself, and registers them as a table during start-up. A listing is gathered whole when it is
// opened: the folder is scanned into a zeroed array whose address is the ListingHandle. Reading
// copies that array and closing frees it, so later changes in the folder do not show.
int16_t OpenLocalFile(const char* path, int32_t mode, FileHandle* handle) {
    int flags;
    switch (mode) {
    case FILE_MODE_READ: flags = O_RDONLY; break;
    case FILE_MODE_WRITE: flags = O_WRONLY; break;
    case FILE_MODE_READWRITE: flags = O_RDWR; break;
    case FILE_MODE_CREATE: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    default:
        *handle = -1;
        return -1;
    }
    int fd = open(path, flags | O_CLOEXEC, 0644);
    *handle = fd;
    return fd < 0 ? -1 : 0;
}

int16_t CloseLocalFile(FileHandle handle) {
    if (handle >= 0) close(int(handle));
    return 0;
}

int16_t LocalFileSize(FileHandle handle, uint32_t* size) {
    struct stat st{};
    if (fstat(int(handle), &st) != 0) {
        *size = 0;
        return -1;
    }
    *size = uint32_t(st.st_size);
    return 0;
}

int16_t SeekLocalFile(FileHandle handle, int32_t origin, int32_t offset, int32_t* position) {
    // An origin other than current or end counts from the start of the file.
    int whence = origin == SEEK_ORIGIN_CURRENT ? SEEK_CUR : origin == SEEK_ORIGIN_END ? SEEK_END : SEEK_SET;
    off_t at = lseek(int(handle), offset, whence);
    if (at < 0) return -1;
    if (position) *position = int32_t(at);
    return 0;
}

int16_t ReadLocalFile(uint8_t* buffer, FileHandle handle, uint32_t* size) {
    uint32_t done = 0;
    // read() may deliver fewer bytes than asked, so it is repeated until the request is filled or
    // the file ends. Reaching the end early is still a success, and size then tells how much was
    // read.
    while (done < *size) {
        ssize_t n = read(int(handle), buffer + done, *size - done);
        if (n < 0) {
            *size = done;
            return -1;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    *size = done;
    return 0;
}

int16_t DeleteLocalFile(const char* path) { return unlink(path) == 0 ? 0 : -1; }

int16_t OpenLocalListing(const char* path, ListingHandle* listing) {
    *listing = 0;
    auto* entries = static_cast<ListingEntry*>(std::calloc(kListingSlots, sizeof(ListingEntry)));
    if (!entries) return -1;
    LocalListing rule = LocalListingRule(path);
    int count = 0;
    // A folder that cannot be opened gives an empty listing and success. The scan stops when
    // AddLocalListingEntry refuses a 385th name, so the last slot stays zero from calloc as the
    // end mark.
    if (DIR* dir = opendir(path)) {
        while (dirent* found = readdir(dir))
            if (LocalListingTakes(rule, found->d_name) && !AddLocalListingEntry(entries, &count, found->d_name, rule))
                break;
        closedir(dir);
    }
    *listing = reinterpret_cast<ListingHandle>(entries);
    return 0;
}

int16_t ReadLocalListing(ListingEntry* entries, ListingHandle listing) {
    if (!listing) return -1;
    // Copies all 385 slots, 9240 bytes, however few are in use, so entries must have that much
    // room.
    std::memcpy(entries, reinterpret_cast<const void*>(listing), kListingBufferSize);
    return 0;
}

int16_t CloseLocalListing(ListingHandle listing) {
    std::free(reinterpret_cast<void*>(listing));
    return 0;
}

const LocalFileBackend kPosixLocalFiles = {OpenLocalFile, CloseLocalFile, LocalFileSize, SeekLocalFile, ReadLocalFile, DeleteLocalFile,
                                                OpenLocalListing, ReadLocalListing, CloseLocalListing};

// Registered before main() runs, so that the file operations reach local folders from the first call.
const bool Registered = (RegisterLocalFiles(&kPosixLocalFiles), true);

}  // namespace
