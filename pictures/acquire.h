// Acquisition, portable part: which pictures of the selection are acquired, the status texts,
// and one picture's download and staging as the transfer image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../gallery/gallery.h"

// Index of the PictureRecord that the next acquisition tick looks at.
extern int16_t AcquireIndex;
// While set, the long operations acquisition calls draw their own progress.
extern bool ProgressShown;

// Messages and status texts of acquisition, by string id.
enum : uint16_t {
    kTextDeletedNotAcquired = 35,
    kTextSoundNotAcquired = 36,
    kTextPictureCorrupt = 46,
    kTextLoadingPicture = 83,
    kTextProcessingPicture = 84,
    kTextAcquisitionTerminated = 112,
};

// The message that refuses to start an acquisition of the span selFirst .. selEnd - 1, or 0:
// kTextSoundNotAcquired for a span of one sound memo alone (the current picture, no companion),
// kTextDeletedNotAcquired when a picture of the span is both selected and marked for deletion.
uint16_t AcquisitionRefusal(const PictureRecord* records, int count, int selFirst, int selEnd, int current,
                            bool companion);

// The first index from `index` on that a tick acquires: selected and, without a companion, with an
// image file name. selEnd (cut to `count`) when there is none.
int NextAcquireIndex(const PictureRecord* records, int count, int index, int selEnd, bool companion);

// `prefix` followed by the picture's number, index + 1, in decimal.
void PictureStatusText(char* text, size_t size, const char* prefix, int index);

// The picture file's path: the record's folder followed by its image file name; false when it
// does not fit `size`.
bool PicturePath(const PictureRecord& record, char* path, size_t size);

// Largest picture file acquisition downloads; a larger size given for a file is refused.
constexpr uint32_t kMaxPictureFileSize = 64u << 20;

// What staging one picture needs besides its record.
struct StageRoute {
    const char* srcPath;   // the "SRC" working file
    const char* dstPath;   // the "DST" working file, the staged image
    bool libraryRoute;     // bit 0 of SourceFlags: the image library converts the picture
    bool companion;        // a companion application is attached
    // Status text 84 ("Processing picture #") for the picture at `index`; may be null.
    void (*processing)(int16_t index);
    // The companion's property texts, labels with date and time; may be null.
    void (*fillPropertyTexts)(int16_t index);
    // The picture's sound memos loaded for the companion; may be null.
    void (*loadSoundMemos)(int16_t index);
    // The library route on the downloaded picture: 0 when it wrote the staged image; may be null.
    int16_t (*libraryConvert)(int16_t index, const uint8_t* data, uint32_t size);
};

// One picture with an image file name from its file to the staged image: opens the file through
// the file operations, reads it whole (with progress while ProgressShown is set), writes the "SRC" copy,
// decodes it into the staged image (or takes the library route) and closes the file. The step
// status: 0 when the staged image has been written completely, else -1.
int16_t DownloadAndStage(const PictureRecord& record, int16_t index, const StageRoute& route);
