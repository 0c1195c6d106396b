#include "memo.h"

#include <cstdlib>
#include <cstring>

int16_t JoinSoundFile(SoundMemoData* memo, const uint8_t* file, size_t size) {
    WavParts parts;
    if (ParseWavFile(file, size, &parts) != 0) return kMemoFileFailed;
    const bool first = memo->header == nullptr;
    if (!first && std::memcmp(parts.format, memo->format, kWavFormatSize) != 0) return kMemoFileFailed;
    // Summed in 64 bits so the total cannot wrap: 40 MiB held plus 30 MiB new is refused.
    if (uint64_t(memo->dataLength) + parts.dataLength > kMaxMemoData) return kMemoTooLarge;
    if (parts.dataLength > 0) {
        auto* grown = static_cast<uint8_t*>(std::realloc(memo->data, size_t(memo->dataLength) + parts.dataLength));
        if (grown == nullptr) return kMemoNoMemory;
        std::memcpy(grown + memo->dataLength, file + parts.headerLength, parts.dataLength);
        memo->data = grown;
        memo->dataLength += parts.dataLength;
    }
    if (first) {
        auto* header = static_cast<uint8_t*>(std::malloc(parts.headerLength));
        // The data is already appended at this point; LoadMemoFiles releases the whole memo on
        // this result.
        if (header == nullptr) return kMemoNoMemory;
        std::memcpy(header, file, parts.headerLength);
        memo->header = header;
        memo->headerLength = parts.headerLength;
        std::memcpy(memo->format, parts.format, kWavFormatSize);
    }
    return kMemoFileJoined;
}

bool MemoPlaybackEnded(bool bufferDone, uint32_t position, uint32_t length, uint32_t playedMs,
                       uint32_t bytesPerSecond, uint32_t graceMs) {
    if (bufferDone) return true;
    if (position < length) return false;
    const uint64_t memoMs = bytesPerSecond != 0 ? uint64_t{length} * 1000 / bytesPerSecond : 0;
    return playedMs >= memoMs + graceMs;
}

void ReleaseSoundMemoData(SoundMemoData* memo) {
    std::free(memo->header);
    std::free(memo->data);
    *memo = SoundMemoData{};
}

