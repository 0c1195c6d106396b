// Fuzz target: the staged bitmap as the native and memory transfers load it. The file is the
// input; the block is planned from its first bytes, filled as LoadDIBFile fills it, and cut
// into memory strips, each step bounded by what the plan allows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap_file.h"

namespace {

// Largest block this target allocates; bigger plans are checked but not filled.
constexpr uint64_t kFillLimit = 1024 * 1024;

// Copies up to size bytes of the file from offset, as a file read does; returns the bytes copied.
size_t ReadAt(const std::vector<uint8_t>& file, uint64_t offset, uint8_t* out, size_t size) {
    if (offset >= file.size()) return 0;
    size_t n = std::min<uint64_t>(size, file.size() - offset);
    std::memcpy(out, file.data() + offset, n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    uint8_t head[kDibPlanBytes] = {};
    size_t got = ReadAt(file, 0, head, sizeof head);

    BmpInfoHeader staged{};
    if (CheckStagedHeaders(head, got, &staged) == StagedCheck::Ok) {
        TW_IMAGEINFO info{};
        FillImageInfo(staged, &info);
    }

    DibPlan plan{};
    if (!PlanDibLoad(head, got, &plan)) return 0;
    if (plan.blockSize > kMaxDibBytes || plan.colourCount > 256) __builtin_trap();
    if (plan.blockSize != kInfoHeaderSize + uint64_t{4} * plan.colourCount + plan.header.biSizeImage)
        __builtin_trap();
    // The block holds every row the header promises.
    if (plan.header.biSizeImage <
        uint64_t(plan.header.biHeight) * RowBytes(plan.header.biBitCount, plan.header.biWidth))
        __builtin_trap();
    if (plan.blockSize > kFillLimit) return 0;

    std::vector<uint8_t> block(static_cast<size_t>(plan.blockSize), 0);
    WriteInfoHeader(plan.header, block.data());
    uint8_t* table = block.data() + kInfoHeaderSize;
    ReadAt(file, plan.colourTableOffset, table, size_t{plan.colourCount} * plan.colourEntrySize);
    if (plan.colourEntrySize == 3) WidenCoreColours(table, plan.colourCount);
    uint8_t* rows = table + size_t{4} * plan.colourCount;
    ReadAt(file, plan.bitsOffset, rows, plan.header.biSizeImage);
    if (plan.colourCount > 0) {
        TW_PALETTE8 palette{};
        FillPalette8(table, plan.colourCount, &palette);
    }

    // Memory strips of a buffer a few rows long, as DAT_IMAGEMEMXFER cuts them.
    const uint32_t bytesPerRow = RowBytes(plan.header.biBitCount, plan.header.biWidth);
    if (bytesPerRow == 0 || bytesPerRow > kFillLimit / 8) return 0;
    const uint32_t height = static_cast<uint32_t>(plan.header.biHeight);
    const uint32_t length = bytesPerRow * (1 + (size % 4));
    std::vector<uint8_t> buffer(length);
    MemXferRecord state{};
    for (int call = 0; call < kMemXferCallLimit && !state.Done; ++call) {
        MemStrip strip = NextMemStrip(state, height, bytesPerRow, length);
        if (strip.BytesWritten > length) __builtin_trap();
        const uint64_t from = uint64_t{strip.firstFileRow} * bytesPerRow;
        std::fill(buffer.begin(), buffer.end(), 0);
        if (from < plan.header.biSizeImage)
            std::memcpy(buffer.data(), rows + from,
                        std::min<uint64_t>(strip.BytesWritten, plan.header.biSizeImage - from));
        ArrangeStrip(buffer.data(), strip.Rows, bytesPerRow, static_cast<uint32_t>(plan.header.biWidth),
                     plan.header.biBitCount);
    }
    return 0;
}
