// Finishing the staged image: the companion's thumbnail copy, StagedImagePath and the rotation
// the user chose for the picture.
#pragma once

#include <cstdint>

#include "../gallery/gallery.h"
#include "thumbnail_cache.h"

// What the finishing step needs of its caller; a zero context gives no record, no companion
// and draws nothing.
struct FinishContext {
    // The gallery's record of the picture, or null.
    PictureRecord* record;
    // True when a companion is attached and the entry acquired is not a sound memo alone.
    bool companionThumbnail;
    // Path of the "THU" working file.
    const char* thumbnailWorkFile;
    // The camera gallery's thumbnail cache, whose entry stands for the thumbnail file; or null.
    const ThumbnailCache* thumbnailCache;
    // Shows the rotation status (string 85 and index + 1), and redraws the empty status strip after it.
    void (*rotationStatus)(int16_t index);
    void (*rotationDone)();
};

// Completes the staged image `path` of picture `index` before it is announced; the camera
// layer's file reads inside it draw no progress.
void FinishStagedImage(int16_t index, const char* path, const FinishContext& context);

// Turns the bitmap file at `path` in place; false (the file untouched) when it cannot be opened,
// read or turned.
bool RotateStagedFile(const char* path, uint8_t rotation);
