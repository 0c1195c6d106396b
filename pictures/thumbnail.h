// Thumbnails of the gallery: a picture's thumbnail file decoded once into four pixel buffers, one
// per rotation, in the display's format, and the camera model's name taken from the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../gallery/picture_record.h"
#include "bmp.h"
#include "thumbnail_cache.h"

constexpr int32_t kThumbnailWidth = 80;
constexpr int32_t kThumbnailHeight = 60;

// The landscape (80 x 60) or portrait (60 x 80) thumbnail header: 8 bits with 256 colours on a
// palette display, else 24 bits; biSizeImage is the stride times the height.
BmpInfoHeader MakeThumbnailHeader(bool portrait, bool paletteDisplay);

// What building a picture's thumbnail needs from the window.
struct ThumbnailSetup {
    BmpInfoHeader landscape;
    BmpInfoHeader portrait;
    bool paletteDisplay;
    const uint8_t* ditherTable;  // kDitherTableSize bytes; needed on a palette display
    bool tiffThumbnails;         // bit 0 of SourceFlags: the second gallery's TIFF thumbnails
    const char* tmpPath;         // "TMP" working file: the decoded thumbnail
    // The file the image library reads a TIFF thumbnail's properties from once its pixels are taken:
    // the "TMP" working file, since "DST" may hold a staged image waiting for its transfer.
    const char* propertiesPath;
    // The image library's reading of those properties (ReadThumbnailModel): copies the model name
    // of the seventh record into `model` (`size` bytes); false when it answers nothing. Null: the
    // model name is not read.
    bool (*readProperties)(const char* path, char* model, uint32_t size) = nullptr;
    // The thumbnail cache of a camera gallery; null: every thumbnail is read from its file.
    const ThumbnailCache* cache = nullptr;
    // Where given: the size the cached entry was kept with when it stood for the file without the
    // camera being asked (the caller confirms that size with the camera later), else 0.
    uint32_t* unconfirmedSize = nullptr;
};

// The record's thumbnail path: its folder followed by its thumbnail name.
void ThumbnailPath(const PictureRecord& record, char* path, size_t size);

// The record's whole thumbnail file (its folder and thumbnail name) in a new malloc'd buffer of
// *size bytes; null when it cannot be opened or read or is empty. With a cache, the file is opened
// and its size taken, and an entry for its key is used instead of reading it (*cached set).
uint8_t* ReadThumbnailBytes(const PictureRecord& record, const ThumbnailCache* cache, uint32_t* size, bool* cached);

// Reads the record's thumbnail file through the file operations, decodes it, takes the model name
// and fills the four rotation buffers (zero-filled when anything fails). The thumbnail-loaded flag is
// the caller's. With a cache, the entry of the record's path and time stands for the file, whatever
// size it was kept with; an entry that does not decode is dropped and the file read instead, and a
// file read whole that decodes is kept. False when the buffers could not be allocated.
bool BuildThumbnail(PictureRecord* record, const ThumbnailSetup& setup);

// The progress step of loading gallery index `index` on the page starting at row `topRow`.
int16_t ThumbnailProgressStep(int16_t index, int16_t topRow);
