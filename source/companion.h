// What the companion application reads through the hidden window "VERARIZ_WND": the values that
// acquisition leaves for it, and the rules for the file names it hands over. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source.h"

// Messages of the companion window.
enum : unsigned {
    DTW_ATTACH = 1924,
    DTW_QUERYSOUNDONLY = 1925,
    DTW_QUERYSOUND = 1926,
    DTW_NEXTPROPERTY = 1927,
    DTW_SAVESOUND = 1928,
    DTW_COPYTIF = 1929,
    DTW_RESERVED = 1930,
};

constexpr int kPropertyCount = 9;
constexpr size_t kPropertyTextSize = 260;

// Non-zero while a companion is attached: the value it passed with DTW_ATTACH.
extern uint32_t CompanionAttached;
// The entry just staged is a sound memo without a picture; it has sound memos.
extern uint32_t AcquiredSoundOnly;
extern uint32_t AcquiredHasSound;
// The nine property texts of the entry just staged, label and value, and the next one handed out.
extern char PropertyTable[kPropertyCount][kPropertyTextSize];
extern int16_t PropertyIndex;
// The companion's copy of the entry's second file, and its size: set only once that copy has been
// written whole for the entry just staged, else empty.
extern char CompanionTifPath[kPathSize];
extern uint32_t CompanionTifSize;

// Writes the loaded sound memo to `path` for the companion; false when the player is busy, no memo
// is loaded or the file could not be written whole. Null while no window can save one.
extern bool (*CompanionSaveSound)(const char* path);

// A name DTW_COPYTIF accepts: at least three characters, the last three "TIF" in any case.
bool IsTifName(const char* name);

// A path that names an ordinary file by its full path: a drive letter, a colon and a backslash, or
// a server share; no device name, no stream, no wildcard or other character a file name cannot
// hold, no "." or ".." part, and not a folder (ending in a separator). `path` as handed over.
bool IsPlainFilePath(const char* path);

// True when `path` lies in `folder` or below it (case-insensitive, either separator).
bool PathIsInside(const char* path, const char* folder);
