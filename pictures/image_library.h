// The image library layer: our own image library (imglib/), linked into the module.
#pragma once

#include "../imglib/imglib.h"

// A TIFF thumbnail's model name read by the image library from the file at `path` (picture kind
// 2, the seventh record); false when the library finds none.
bool ReadThumbnailModel(const char* path, char* model, uint32_t size);
