// Finishing the staged image: the companion's thumbnail copy, StagedImagePath and the rotation
// the user chose for the picture.
#pragma once

#include <cstdint>

#include "../gallery/gallery.h"

// Filled in by the main window and acquisition; the defaults give no record, no companion
// and draw nothing.
// The gallery's record at `index`, or null.
extern PictureRecord* (*StagedPictureHook)(int16_t index);
// True when a companion is attached and the entry acquired is not a sound memo alone.
extern bool (*CompanionThumbnailHook)();
// Path of the "THU" working file.
extern const char* (*ThumbnailWorkFileHook)();
// Shows the rotation status (string 85 and index + 1), and redraws the empty status strip after it.
extern void (*RotationStatusHook)(int16_t index);
extern void (*RotationDoneHook)();

// Completes the staged image `path` of picture `index` before it is announced.
void FinishStagedImage(int16_t index, const char* path);

// Turns the bitmap file at `path` in place; false (the file untouched) when it cannot be opened,
// read or turned.
bool RotateStagedFile(const char* path, uint8_t rotation);
