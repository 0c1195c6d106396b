// Stand-ins for the file operations over an in-memory card, for tests that make up what the camera
// answers: listings by folder path and files by path.
#include "memory_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "transfer.h"

int StorageMode = 0;
char CatalogRoot[kCatalogRootSize] = {};
char StagedImagePath[kPathSize] = {};

MemoryCard Card;

namespace {
struct OpenFile {
    const std::vector<uint8_t>* bytes;
};
}  // namespace

int16_t FileOpen(const char* path, int32_t, FileHandle* handle) {
    auto found = Card.files.find(path);
    if (found == Card.files.end()) {
        *handle = -1;
        return -1;
    }
    *handle = reinterpret_cast<FileHandle>(new OpenFile{&found->second});
    return 0;
}

int16_t FileClose(FileHandle handle) {
    if (handle > 0) delete reinterpret_cast<OpenFile*>(handle);
    return 0;
}

int16_t FileSize(FileHandle handle, uint32_t* size) {
    *size = handle > 0 ? static_cast<uint32_t>(reinterpret_cast<OpenFile*>(handle)->bytes->size()) : 0;
    return handle > 0 ? 0 : -1;
}

int16_t FileReadWhole(uint8_t* buffer, FileHandle handle, uint32_t* size) {
    if (handle <= 0) return -1;
    const std::vector<uint8_t>& bytes = *reinterpret_cast<OpenFile*>(handle)->bytes;
    if (*size > bytes.size()) *size = static_cast<uint32_t>(bytes.size());
    if (*size > 0) memcpy(buffer, bytes.data(), *size);
    return 0;
}

int16_t ListOpen(const char* path, ListingHandle* listing) {
    auto found = Card.listings.find(path);
    if (found == Card.listings.end()) return -1;
    // The camera's listing as it arrives: every slot of the buffer, end marker or not.
    auto* entries = static_cast<ListingEntry*>(calloc(kListingSlots, sizeof(ListingEntry)));
    if (!found->second.empty())
        memcpy(entries, found->second.data(),
               std::min(found->second.size(), size_t{kListingSlots}) * sizeof(ListingEntry));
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
