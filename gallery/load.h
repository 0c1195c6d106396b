// Gallery loading: the catalogs of the chosen image source turned into picture records, sorted by
// time, and the view the window opens on them.
#pragma once

#include <cstdint>

#include "gallery.h"

// A sound-name slot: 12 characters and a zero.
constexpr int kSoundNameSlot = 13;
// Sound memos a catalog's scratch holds for one record.
constexpr int kSoundScratchSlots = 58;

// Focus value of the gallery itself (the buttons are 0 to 18).
constexpr int16_t kGalleryFocus = 19;

// Texts of the window caption: string 224, 225 and 226.
struct GalleryTexts {
    const char* caption;  // "Lumet"
    const char* camera;   // "Camera"
    const char* samples;  // "Samples"
};

// What a load gives the window: its records in use, the view fields it sets and the caption.
struct GalleryView {
    int16_t PictureCount;
    int16_t TopRow;
    int16_t LastTopRow;
    int16_t SelFirst;
    int16_t SelEnd;
    int16_t SelAnchor;
    int16_t CurrentPicture;
    int16_t FocusedButton;
    uint32_t SourcePairFocus;  // 1 for a disk source, 0 for the camera
    char CaptionText[kPathSize];
};

// Loads the gallery of CatalogRoot by StorageMode and bit 0 of `sourceFlags` into `records`
// (kMaxPictures of them, zero-filled by the caller) and fills `view`. On the camera the
// gallery folder is appended to CatalogRoot; CatalogRoot ends with a backslash afterwards.
// Loading stops at kMaxPictures records.
void LoadGalleryRecords(PictureRecord* records, uint8_t sourceFlags, const GalleryTexts& texts, GalleryView* view);

// Fills the date-time text and the time key of one record whose folder, picture name and (for the
// camera and the second gallery) low time word are set.
void SetRecordTime(PictureRecord* record, uint8_t sourceFlags);

// Stable sort by time key, oldest first: each record goes to its rank, moved along the cycles.
void SortPictureRecords(PictureRecord* records, int count);

// The sound memo names of a record: slot i of its name block, or null.
const char* SoundMemoName(const PictureRecord& record, int i);

// Frees what the first `count` records hold (thumbnail buffers, sound-name blocks) and zeroes them.
void ReleasePictureRecords(PictureRecord* records, int count);

// The date-time text of broken-down time parts: yy/mm/dd hh:mm:ss from the last two digits of year.
void FormatRecordTime(char* text, int year, int month, int day, int hour, int minute, int second);

// The platform's part of a local picture's time: the file's last-write time as a local 64-bit count
// of 100-nanosecond intervals since 1601, and its broken-down parts. False when the time cannot be
// read; `partsValid` false when it cannot be broken down.
struct LocalTimeParts {
    int year, month, day, hour, minute, second;
};
bool LocalFileWriteTime(FileHandle file, uint64_t* localTime, LocalTimeParts* parts, bool* partsValid);

// The last-write times of a local folder's files, taken in one pass over the folder so that a
// catalog's pictures need not be opened one by one. Null when the folder cannot be read.
struct FolderTimes;
FolderTimes* ReadFolderTimes(const char* folder);
// The time of file `name` of the folder, as LocalFileWriteTime gives it; false when it is not known.
bool FolderWriteTime(FolderTimes* times, const char* name, uint64_t* localTime, LocalTimeParts* parts,
                     bool* partsValid);
void FreeFolderTimes(FolderTimes* times);
