// The local side of the file operations: each platform's file and folder calls,
// and the listing rules they share.
#pragma once

#include <cstddef>

#include "camera.h"

int16_t LocalFileOpen(const char* path, int32_t mode, FileHandle* handle);
int16_t LocalFileClose(FileHandle handle);
int16_t LocalFileSize(FileHandle handle, uint32_t* size);
int16_t LocalFileSeek(FileHandle handle, int32_t origin, int32_t offset, int32_t* position);
int16_t LocalFileRead(uint8_t* buffer, FileHandle handle, uint32_t* size);
int16_t LocalFileDelete(const char* path);
int16_t LocalListOpen(const char* path, ListingHandle* listing);
int16_t LocalListRead(ListingEntry* entries, ListingHandle listing);
int16_t LocalListClose(ListingHandle listing);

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
