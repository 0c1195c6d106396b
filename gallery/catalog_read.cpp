/*
 * Lists a catalog's folder, then reads the catalog file inside it and keeps the entries that the
 * listing confirms. The listing starts zeroed, so a folder that cannot be opened confirms nothing.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gallery.h"

namespace {

// The folder's own name: its path's last 8 characters after a backslash.
constexpr size_t kFolderNameWithSlash = 9;

}  // namespace

void ReadCatalogFile(const char* catalogFolder, ListingEntry* entries) {
    auto* folder = static_cast<ListingEntry*>(calloc(kListingSlots, sizeof(ListingEntry)));
    if (folder == nullptr) return;
    ListingHandle listing = 0;
    if (ListOpen(catalogFolder, &listing) == 0) {
        ListPrepare(listing);
        ListRead(folder, listing);
        ListClose(listing);
    }
    const size_t length = strnlen(catalogFolder, kPathSize);
    char path[kPathSize + 16];
    // The path must come without a last backslash: "C:\SNAPWEL\CTG_0003" gives
    // "C:\SNAPWEL\CTG_0003\CTG_0003.CTG".
    const char* own = catalogFolder + (length >= kFolderNameWithSlash ? length - kFolderNameWithSlash : 0);
    snprintf(path, sizeof path, "%.*s%s.CTG", static_cast<int>(length), catalogFolder, own);
    FileHandle file = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (FileOpen(path, FILE_MODE_READ, &file) == 0 && FileSize(file, &size) == 0 && size > 0 &&
        (data = static_cast<uint8_t*>(malloc(size))) != nullptr) {
        uint32_t read = size;
        // After a short read the end of the buffer is unset, so parsing stops at the bytes read.
        if (FileReadWhole(data, file, &read) == 0) ParseCatalogFile(data, read < size ? read : size, folder, entries);
    }
    free(data);
    FileClose(file);
    free(folder);
}
