// The thumbnail cache of camera galleries: a thumbnail file's bytes as read from the camera, kept
// under a key that changes whenever the picture could differ, so that the next session draws the
// cell without reading the camera. This part is the entries' names and layout and the choice of
// what goes when the cache is over its bound; the files are the platform's (thumbnail_cache_win32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What an entry is kept by: the camera's model code, the storage root and path of the thumbnail
// file on the card, the file's size and the time value of its picture from the listing or catalog.
struct ThumbnailCacheKey {
    uint32_t model;
    std::string root;
    std::string path;
    uint32_t size;
    uint32_t timeHigh;
    uint32_t timeLow;
};

// The cache as the thumbnail loader sees it. `find` gives the bytes of the path's entry in a new
// malloc'd buffer and their count in *size when the entry was kept for exactly `key`; a key of size 0
// takes the entry whatever its size (the size the camera gave when it was kept), so that no camera
// command is needed. Null when there is no such entry; an entry that does not fit is deleted.
// `keep` writes the bytes as the key's entry; `drop` deletes the entry of a path, whatever its size
// and time.
struct ThumbnailCache {
    uint32_t model;
    uint8_t* (*find)(const ThumbnailCacheKey& key, uint32_t* size);
    void (*keep)(const ThumbnailCacheKey& key, const uint8_t* data);
    void (*drop)(uint32_t model, const char* path);
};

constexpr uint64_t kDefaultCacheBound = 32ull * 1024 * 1024;
constexpr const char kCacheEntryExtension[] = ".thc";
constexpr const char kCacheTempExtension[] = ".tmp";
// Entry names: 16 hexadecimal digits and the extension.
constexpr size_t kCacheEntryNameSize = 16 + sizeof kCacheEntryExtension;

// The storage root of a card path: its first component with its backslash ("A:\" of
// "A:\RI97\CTG_0001\THM_0051.JPG"); empty when the path has no backslash.
std::string CacheStorageRoot(const char* path);

// The key of a thumbnail file read from the camera.
ThumbnailCacheKey MakeCacheKey(uint32_t model, const char* path, uint32_t size, uint32_t timeHigh, uint32_t timeLow);

// The file name of a path's entry: one entry per camera model and path, so that a newer file under
// the same name replaces the older one and deleting a picture finds its entry without its size.
std::string CacheEntryName(uint32_t model, const char* path);

// An entry file: a header carrying the whole key and a check of the bytes, then the bytes.
std::vector<uint8_t> EncodeCacheEntry(const ThumbnailCacheKey& key, const uint8_t* data);
// The bytes of an entry file when it is whole and was written for exactly `key` (*size bytes at
// *data, inside `entry`; with key.size 0, any size); false for anything else: another key, a short
// or long file, a damaged header or bytes that fail their check.
bool ParseCacheEntry(const uint8_t* entry, size_t entrySize, const ThumbnailCacheKey& key, const uint8_t** data,
                     uint32_t* size);

// One file of the cache folder, for trimming it to its bound.
struct CacheFileInfo {
    std::string name;
    uint64_t size;
    uint64_t written;  // the platform's last-write time; older is smaller
};

// The files to delete, oldest written first (ties by name), until the rest fit in `bound` bytes;
// the file named `keep` (the entry just written) stays. Indexes into `files`.
std::vector<size_t> CacheFilesToDelete(const std::vector<CacheFileInfo>& files, uint64_t bound,
                                       const std::string& keep);

// True for a name the cache folder's owner wrote: an entry or an entry being written aside.
bool IsCacheFileName(const std::string& name);
