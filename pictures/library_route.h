// The library route: a second-gallery picture converted by the image library into raw rows in the
// "TMP" working file, then turned into the staged transfer image in the "DST" file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../imglib/imglib.h"

// The image library's row calls, replaceable so that tests can watch what the route hands over.
struct LibraryRowCalls {
    int16_t (*beginGrey)(const ImgInfo* info, ImgFileDescriptor* output, int16_t steps, ImgProgressCall progress);
    int16_t (*putGrey)(const uint8_t* row);
    int16_t (*endGrey)();
    int16_t (*beginColour)(const ImgInfo* info, ImgFileDescriptor* output);
    int16_t (*putColour)(const uint8_t* previous, const uint8_t* current);
    int16_t (*endColour)();
};
extern const LibraryRowCalls kImageLibraryRows;

struct LibraryRoute {
    const char* srcPath;  // the downloaded picture, already written
    const char* tmpPath;  // the library's raw rows
    const char* dstPath;  // the staged image
    bool companion;       // a companion application is attached
    bool hasSound;        // the picture has sound memos
    // The picture's sound memos loaded for the companion; may be null.
    void (*loadSoundMemos)(int16_t index);
    // The companion's property texts completed from PictureProperties; may be null.
    void (*completeProperties)(int16_t index);
    const LibraryRowCalls* rows;  // null: the image library's own
};

// The picture's nine property records, read from the "SRC" file after a staging with a companion
// attached; PicturePropertiesStatus is that read's status (-1 before any).
extern ImgPropertyRecord PictureProperties[kImgPropertyRecordCount];
extern int16_t PicturePropertiesStatus;

// Converts the downloaded picture (`data`, `size`, also in the "SRC" file, which the library's input
// descriptor names but reads from `data`) and writes the staged image. 0 when the staged image has been written completely from rows the conversion produced;
// -1 otherwise (a failure of the library or of the JPEG decoder, a stop, a file that cannot be
// written), leaving the staged image as it was.
int16_t RunLibraryConversion(int16_t index, const uint8_t* data, uint32_t size, const LibraryRoute& route);

// The bytes of staging memory the route keeps for its next picture, and their release: the window
// gives them back when it goes, while the host may keep the module loaded.
size_t LibraryRouteMemoryHeld();
void ReleaseLibraryRouteMemory();

// Whether the picture last converted has colour components (three), from the picture itself: the
// colour text when the picture carries no property records.
extern bool PictureHasColour;
