// Loading a memo's files through the file operations, on the camera or on a disk.
#include <cstdio>
#include <cstdlib>

#include "camera.h"
#include "memo.h"

namespace {

// Reads one file whole; null when it cannot be opened or read, or is too large to be a memo file.
uint8_t* ReadMemoFile(const char* path, uint32_t* size) {
    FileHandle file = 0;
    if (FileOpen(path, FILE_MODE_READ, &file) != 0 || file < 0) {
        FileClose(file);
        return nullptr;
    }
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    // A file larger than the largest memo plus a generous header cannot be joined.
    if (FileSize(file, &length) == 0 && length > 0 && length <= kMaxMemoData + 65536 &&
        (buffer = static_cast<uint8_t*>(std::malloc(length))) != nullptr) {
        uint32_t read = length;
        if (FileReadWhole(buffer, file, &read) != 0 || read != length) {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    FileClose(file);
    *size = length;
    return buffer;
}

}  // namespace

int16_t LoadMemoFiles(SoundMemoData* memo, const char* folder, const char (*names)[13], int count,
                      const MemoLoadCalls& calls) {
    ReleaseSoundMemoData(memo);
    int16_t last = kMemoFileFailed;
    bool tooLarge = false;
    for (int k = 0; k < count && names != nullptr; ++k) {
        last = kMemoFileFailed;
        if (calls.fileStarting != nullptr) calls.fileStarting(k, count);
        if (tooLarge || (calls.running != nullptr && !calls.running())) continue;
        char path[320];
        const int length = std::snprintf(path, sizeof path, "%s%.12s", folder, names[k]);
        if (length <= 0 || length >= 260) continue;  // a path the platform cannot open
        uint32_t size = 0;
        uint8_t* file = ReadMemoFile(path, &size);
        if (file == nullptr) continue;
        last = JoinSoundFile(memo, file, size);
        std::free(file);
        if (last == kMemoTooLarge || last == kMemoNoMemory) tooLarge = true;
    }
    if (tooLarge) last = kMemoTooLarge;
    if (last != kMemoFileJoined) ReleaseSoundMemoData(memo);
    return last;
}
