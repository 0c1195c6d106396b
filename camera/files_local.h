// The local side of the file operations: each platform's file and folder calls,
// and the listing rules they share.
#pragma once

#include <cstddef>

#include "camera.h"

// The local file operations of a platform, registered by its library when the program starts.
struct LocalFileBackend {
    int16_t (*open)(const char* path, int32_t mode, FileHandle* handle);
    int16_t (*close)(FileHandle handle);
    int16_t (*size)(FileHandle handle, uint32_t* size);
    int16_t (*seek)(FileHandle handle, int32_t origin, int32_t offset, int32_t* position);
    int16_t (*read)(uint8_t* buffer, FileHandle handle, uint32_t* size);
    int16_t (*remove)(const char* path);
    int16_t (*listOpen)(const char* path, ListingHandle* listing);
    int16_t (*listRead)(ListingEntry* entries, ListingHandle listing);
    int16_t (*listClose)(ListingHandle listing);
};
// Until one is registered every local file operation fails with -1.
void RegisterLocalFiles(const LocalFileBackend* backend);

// Which names a local listing of a path takes.
enum class LocalListing {
    CatalogFolder,  // every name in the folder
    Samples,        // every name in the folder
    Catalogs,       // the names beginning with CTG, cut to 8 characters
};
LocalListing LocalListingRule(const char* path);
// Characters of a found name that the listing keeps under a rule.
size_t LocalListingNameLength(LocalListing rule);
// Whether a found name belongs in the listing under a rule.
bool LocalListingTakes(LocalListing rule, const char* name);
// Fills the next entry of a local listing; false when the listing is full.
bool AddLocalListingEntry(ListingEntry* entries, int* count, const char* name, LocalListing rule);
