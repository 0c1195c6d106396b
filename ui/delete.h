// Deleting marked pictures and erasing a gallery, portable part: which files go, in which order,
// and where a failure stops the deletion.
#pragma once

#include <cstdint>

#include "../gallery/picture_record.h"

// Deletes one file of the gallery's storage by its full path; 0 on success.
using DeleteFileCall = int16_t (*)(const char* path);

// True when a picture of the gallery is marked for deletion.
bool AnyMarked(const PictureRecord* pictures, int count);

// Deletes the marked pictures' files in gallery order: image, thumbnail, then every sound memo.
// Each marked picture is unmarked; the first failure stops the deletion of further files, the
// remaining marks are still cleared. A file that an unmarked picture also names is left alone.
// Returns 1 when every file went, 0 after a failure.
int DeleteMarkedFiles(PictureRecord* pictures, int count, DeleteFileCall deleteFile);

// Deletes every picture's files, reporting progress (i + 1) * 21 / count after each picture;
// after a failure the remaining pictures are left alone while the progress still runs to its end.
// Returns 0 on success, nonzero after a failure.
int EraseGalleryFiles(const PictureRecord* pictures, int count, DeleteFileCall deleteFile,
                      void (*progress)(int step));
