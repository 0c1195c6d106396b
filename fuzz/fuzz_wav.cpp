// Fuzz target: sound memo files through the WAV parser, the joining of a memo's files (the input
// cut into files at each "RIFF" after its start) and the saved header's rewrite.
#include <cstring>
#include <vector>

#include "memo.h"
#include "wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    WavParts parts;
    if (ParseWavFile(copy.data(), copy.size(), &parts) == 0 &&
        (parts.headerLength > copy.size() || copy.size() - parts.headerLength < parts.dataLength))
        __builtin_trap();

    SoundMemoData memo{};
    uint64_t joined = 0;
    size_t start = 0;
    while (start < size) {
        size_t end = start + 4;
        while (end + 4 <= size && std::memcmp(data + end, "RIFF", 4) != 0) ++end;
        if (end > size || end + 4 > size) end = size;
        std::vector<uint8_t> file(data + start, data + end);
        WavParts one;
        const bool valid = ParseWavFile(file.data(), file.size(), &one) == 0;
        const int16_t result = JoinSoundFile(&memo, file.data(), file.size());
        if (result == kMemoFileJoined) {
            if (!valid) __builtin_trap();
            joined += one.dataLength;
        }
        start = end;
    }
    if (memo.dataLength != joined || memo.dataLength > kMaxMemoData) __builtin_trap();
    if (memo.header != nullptr) {
        std::vector<uint8_t> header(memo.header, memo.header + memo.headerLength);
        if (!RewriteWavHeader(header.data(), memo.headerLength, memo.dataLength)) __builtin_trap();
    }
    ReleaseSoundMemoData(&memo);
    return 0;
}
