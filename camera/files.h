// File operations, on the camera or on local folders: the same calls for both, by StorageMode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link.h"

constexpr int kCatalogRootSize = 260;

// Values of StorageMode: what the file operations address.
enum : int { kStorageLocal = 0, kStorageCamera = 1 };
extern int StorageMode;
// The folder the gallery is loaded from; ResyncCamera lists it.
extern char CatalogRoot[kCatalogRootSize];

// A camera file or listing handle (negative when the camera refused an open),
// or the platform's file handle or listing block.
using FileHandle = intptr_t;
using ListingHandle = intptr_t;

// The unit of a folder listing.
struct ListingEntry {
    uint16_t inUse;          // nonzero: in use; 0 ends the listing
    uint8_t continuation;
    uint8_t attributes[5];
    uint32_t time;           // seconds, little-endian
    char name[12];           // 8.3 name, zero-padded, not terminated
};
static_assert(sizeof(ListingEntry) == 24);

constexpr int kListingEntries = 384;
constexpr int kListingSlots = kListingEntries + 1;
constexpr size_t kListingBufferSize = kListingSlots * sizeof(ListingEntry);  // 9240

constexpr uint32_t kMaxChunk = 9308;

enum : int32_t { FILE_MODE_READ = 1, FILE_MODE_WRITE = 2, FILE_MODE_READWRITE = 4, FILE_MODE_CREATE = 256 };
enum : int32_t { SEEK_ORIGIN_START = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

int16_t FileOpen(const char* path, int32_t mode, FileHandle* handle);
int16_t FileClose(FileHandle handle);
int16_t FileSize(FileHandle handle, uint32_t* size);
int16_t FileSeek(FileHandle handle, int32_t origin, int32_t offset, int32_t* position);
int16_t FileReadChunk(uint8_t* buffer, FileHandle handle, uint32_t* count);
int16_t FileReadWhole(uint8_t* buffer, FileHandle handle, uint32_t* size);
int16_t FileDelete(const char* path);
int16_t ListOpen(const char* path, ListingHandle* listing);
int16_t ListPrepare(ListingHandle listing);
int16_t ListRead(ListingEntry* entries, ListingHandle listing);  // entries: kListingSlots
int16_t ListClose(ListingHandle listing);
