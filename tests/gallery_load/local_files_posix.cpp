// Stand-ins for the file operations in native gallery tests: the source's backslash paths on the
// host's folders. StorageMode 0 lists folders by the local listing rules; StorageMode 1 stands for
// the camera, whose listings give every name with the file's time in seconds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "local_files.h"
#include "transfer.h"

// ListOpen looks at StorageMode on each call, so a test can change the listing rules between two
// listings.
int StorageMode = 0;
char CatalogRoot[kCatalogRootSize] = {};
char StagedImagePath[kPathSize] = {};

// Neither counter is reset here; a test takes the difference between two readings. Failed attempts
// count too, as both are raised before the work starts.
int FilesOpened = 0;
int FilesRead = 0;

// Only the separators change. Upper and lower case are kept, so on a case-sensitive host the names
// must match exactly.
std::string HostPath(const char* path) {
    std::string host(path);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

int16_t FileOpen(const char* path, int32_t, FileHandle* handle) {
    ++FilesOpened;
    const int fd = open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    *handle = fd;
    return fd < 0 ? -1 : 0;
}

int16_t FileClose(FileHandle handle) {
    // A failed FileOpen leaves -1 in the handle, and closing that does nothing.
    if (handle >= 0) close(static_cast<int>(handle));
    return 0;
}

int16_t FileSize(FileHandle handle, uint32_t* size) {
    struct stat st{};
    if (fstat(static_cast<int>(handle), &st) != 0) {
        *size = 0;
        return -1;
    }
    *size = static_cast<uint32_t>(st.st_size);
    return 0;
}

// `size` is the wanted length on entry and the length read on return. Asking for 100 bytes of a
// 60-byte file leaves 60 there and returns -1.
int16_t FileReadWhole(uint8_t* buffer, FileHandle handle, uint32_t* size) {
    ++FilesRead;
    uint32_t done = 0;
    while (done < *size) {
        // One read may deliver less than asked, so the loop goes on until the count is reached,
        // the file ends or an error occurs.
        const ssize_t n = read(static_cast<int>(handle), buffer + done, *size - done);
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    const bool ok = done == *size;
    *size = done;
    return ok ? 0 : -1;
}

namespace {

// Compares `tail` with the text that starts `at` characters before the end, ignoring the path's
// case; `tail` itself must be upper case. "CTG" at 8 matches a path ending in "ctg_0001".
bool EndsWithUpper(const std::string& path, const char* tail, size_t at) {
    const size_t n = strlen(tail);
    if (path.size() < at || at < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (toupper(static_cast<unsigned char>(path[path.size() - at + i])) != tail[i]) return false;
    return true;
}

}  // namespace

int16_t ListOpen(const char* path, ListingHandle* listing) {
    *listing = 0;
    const std::string host = HostPath(path);
    DIR* dir = opendir(host.c_str());
    if (dir == nullptr) return -1;
    std::vector<std::string> names;
    while (dirent* found = readdir(dir)) names.emplace_back(found->d_name);
    closedir(dir);
    // readdir promises no order; sorting makes listings repeatable.
    std::sort(names.begin(), names.end());
    const bool catalogFolder = EndsWithUpper(host, "CTG", 8);
    const bool samples = EndsWithUpper(host, "SAMPLES", 7);
    // A local folder that is neither a catalogue nor SAMPLES shows just its CTG names. The other
    // local folders list everything, "." and ".." included.
    const bool catalogs = StorageMode == 0 && !catalogFolder && !samples;
    // Zeroed slots pad short names and leave inUse at 0 behind the last entry.
    auto* entries = static_cast<ListingEntry*>(calloc(kListingSlots, sizeof(ListingEntry)));
    int n = 0;
    for (const std::string& name : names) {
        if (n == kListingEntries) break;
        if (catalogs && !EndsWithUpper(name.substr(0, 3), "CTG", 3)) continue;
        if (StorageMode != 0 && (name == "." || name == "..")) continue;
        ListingEntry& entry = entries[n++];
        entry.inUse = 1;
        entry.continuation = 1;
        // Longer names are cut: "CTG_0001.OLD" is listed as "CTG_0001". No terminator is added.
        memcpy(entry.name, name.data(), std::min<size_t>(name.size(), catalogs ? 8 : 12));
        if (StorageMode != 0) {
            struct stat st{};
            if (stat((host + "/" + name).c_str(), &st) == 0) entry.time = static_cast<uint32_t>(st.st_mtime);
        }
    }
    *listing = reinterpret_cast<ListingHandle>(entries);
    return 0;
}

int16_t ListPrepare(ListingHandle) { return 0; }

int16_t ListRead(ListingEntry* entries, ListingHandle listing) {
    if (listing == 0) return -1;
    // Copies the whole buffer whatever the number of entries, so the caller must provide
    // kListingBufferSize bytes.
    memcpy(entries, reinterpret_cast<const ListingEntry*>(listing), kListingBufferSize);
    return 0;
}

int16_t ListClose(ListingHandle listing) {
    free(reinterpret_cast<ListingEntry*>(listing));
    return 0;
}
