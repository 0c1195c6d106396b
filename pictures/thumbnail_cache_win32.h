// The thumbnail cache's files: one folder per user, in the local application data folder
// (CSIDL_LOCAL_APPDATA), "LMT_32\Thumbnails"; entries written aside and renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "thumbnail_cache.h"

constexpr const char kThumbnailCacheSubfolder[] = "\\LMT_32\\Thumbnails";

// Bytes the folder's files may take together; the oldest written go first beyond it.
extern uint64_t ThumbnailCacheBound;

// The cache folder's path; with `create`, the folder is made when missing. False when the user's
// local application data folder is not known (there is then no cache).
bool ThumbnailCacheFolder(char* folder, size_t size, bool create);

// The three operations of ThumbnailCache on the folder.
uint8_t* FindCachedThumbnail(const ThumbnailCacheKey& key, uint32_t* size);
void KeepCachedThumbnail(const ThumbnailCacheKey& key, const uint8_t* data);
void DropCachedThumbnail(uint32_t model, const char* path);
