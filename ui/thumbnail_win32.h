// The gallery view's lazy thumbnail loading in the main window.
#pragma once

#include <cstdint>

// Loads the thumbnail of gallery picture `index` once: status progress over the page, the four
// rotation buffers in the display's format, the model name. Called by DrawCell for a picture whose
// thumbnail-loaded flag is 0.
void LoadThumbnail(int16_t index);
