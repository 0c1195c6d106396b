// The gallery view's lazy thumbnail loading in the main window.
#pragma once

#include <cstdint>

#include "../gallery/picture_record.h"
#include "../pictures/thumbnail_cache.h"

// Loads the thumbnail of gallery picture `index` once: status progress over the page, the four
// rotation buffers in the display's format, the model name. Called by DrawCell for a picture whose
// thumbnail-loaded flag is 0.
void LoadThumbnail(int16_t index);

// The thumbnail cache for what the file operations address now: the camera's, when the source
// control file's "Thumbnail Cache" section leaves it on ("Enabled", 1 by default; "SizeKB", its
// bound in kilobytes, 32768 by default); null for a disk gallery or with the cache off.
const ThumbnailCache* CameraThumbnailCache();

// A camera file deleted or erased through the source: its thumbnail's entry goes with it.
void ForgetCachedThumbnail(const char* path);
// Every picture of the gallery erased from the camera: their thumbnails' entries go.
void ForgetGalleryThumbnails(const PictureRecord* pictures, int count);
