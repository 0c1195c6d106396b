// A sound memo's files joined into one sound: the first file's header block, one format, and the
// "data" contents of every file in list order. Portable: the file operations read the files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wav.h"

// Largest joined memo; a memo that would grow past it fails as a whole.
constexpr uint32_t kMaxMemoData = 64u << 20;

// The joined sound of the loaded memo.
struct SoundMemoData {
    uint8_t format[kWavFormatSize];  // the format of every file joined
    uint8_t* header;                 // the first joined file's bytes up to the "data" header
    uint32_t headerLength;
    uint8_t* data;                   // every joined file's data, one after the other
    uint32_t dataLength;
};

// Results of joining one file.
enum : int16_t {
    kMemoFileJoined = 0,
    kMemoFileFailed = -1,    // not a memo file, or of another format than the first joined
    kMemoTooLarge = -2,      // the joined data would pass kMaxMemoData
    kMemoNoMemory = -3,
};

// Joins one memo file of `size` bytes to `memo`: its data is appended; the first file joined also
// gives the header block and the format. A file whose format differs from the first's adds nothing.
int16_t JoinSoundFile(SoundMemoData* memo, const uint8_t* file, size_t size);

// Frees the header block and the data; everything zero.
void ReleaseSoundMemoData(SoundMemoData* memo);

// What loading calls back: before file k of count is read, and whether loading may go on.
struct MemoLoadCalls {
    void (*fileStarting)(int k, int count);  // may be null
    bool (*running)();                       // null: always
};

// Reads the memo's files (folder followed by each name, through the file operations) and joins
// them. The result is that of the last file: 0 when it was joined. A memo that grows too large
// fails whatever its last file. On failure the joined data is released.
int16_t LoadMemoFiles(SoundMemoData* memo, const char* folder, const char (*names)[13], int count,
                      const MemoLoadCalls& calls);

// Whether a playing memo has ended: the device handed its one buffer back, or its position shows
// the whole length and the memo has been playing (pauses left out) for its own length at
// `bytesPerSecond` and `graceMs` more. A device's position counts what it has taken into its
// buffers, not what it has played: the position alone would end a memo still playing.
bool MemoPlaybackEnded(bool bufferDone, uint32_t position, uint32_t length, uint32_t playedMs,
                       uint32_t bytesPerSecond, uint32_t graceMs);

// Sizes of the memo as saved: header block, then data.
inline uint64_t SavedMemoSize(const SoundMemoData& memo) { return uint64_t(memo.headerLength) + memo.dataLength; }
