// Reading the staged bitmap file: LoadDIBFile and the pieces the transfers share.
#include <cstring>

#include "transfer_win32.h"

namespace {
constexpr uint32_t kReadPiece = 32768;
}

// On success the handle stays open in `bitmap->file` and the caller must end with CloseBitmapFile;
// on failure nothing is left open.
bool OpenBitmapFile(const char* path, OpenBitmap* bitmap) {
    bitmap->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (bitmap->file == INVALID_HANDLE_VALUE) return false;
    uint8_t head[kDibPlanBytes] = {};
    uint32_t got = ReadFileAt(bitmap->file, 0, head, sizeof head);
    if (!PlanDibLoad(head, got, &bitmap->plan)) {
        CloseBitmapFile(bitmap);
        return false;
    }
    return true;
}

// Resetting the handle makes a second call harmless.
void CloseBitmapFile(OpenBitmap* bitmap) {
    if (bitmap->file != INVALID_HANDLE_VALUE) CloseHandle(bitmap->file);
    bitmap->file = INVALID_HANDLE_VALUE;
}

// Loops because one ReadFile may deliver less than asked. A failed seek, a read error and the end
// of the file all just shorten the count, so callers compare it with `size`.
uint32_t ReadFileAt(HANDLE file, uint64_t offset, void* buffer, uint32_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return 0;
    uint32_t total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(file, static_cast<uint8_t*>(buffer) + total, size - total, &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

void ReadColourTable(const OpenBitmap& bitmap, uint8_t* table) {
    const DibPlan& plan = bitmap.plan;
    // `table` must hold four bytes per colour even for 3-byte entries: 256 of them fill 768 bytes
    // of 1024, and the widening spreads them in place. Clearing first leaves entries a short read
    // misses black.
    std::memset(table, 0, size_t{4} * plan.colourCount);
    ReadFileAt(bitmap.file, plan.colourTableOffset, table, plan.colourCount * plan.colourEntrySize);
    if (plan.colourEntrySize == 3) WidenCoreColours(table, plan.colourCount);
}

// The block returned is unlocked and the caller's to free; nullptr means nothing was kept.
TW_HANDLE LoadDIBFile(const char* path) {
    OpenBitmap bitmap;
    if (!OpenBitmapFile(path, &bitmap)) return nullptr;
    const DibPlan& plan = bitmap.plan;
    TW_HANDLE block = AllocateHandOver(static_cast<TW_UINT32>(plan.blockSize));
    uint8_t* bytes = block != nullptr ? static_cast<uint8_t*>(LockHandOver(block)) : nullptr;
    if (bytes == nullptr) {
        if (block != nullptr) FreeHandOver(block);
        CloseBitmapFile(&bitmap);
        ShowSourceMessage("ReAlloc failed.", "Sample Source");
        return nullptr;
    }
    std::memset(bytes, 0, static_cast<size_t>(plan.blockSize));
    // Changes a copy, so the plan keeps the staged resolution.
    BmpInfoHeader header = plan.header;
    UseApplicationResolution(&header);
    WriteInfoHeader(header, bytes);
    ReadColourTable(bitmap, bytes + kInfoHeaderSize);
    // Pixel rows in pieces; a short piece ends the reading and the rest stays zero.
    uint8_t* rows = bytes + kInfoHeaderSize + size_t{4} * plan.colourCount;
    uint64_t offset = plan.bitsOffset;
    // 70000 bytes go as 32768, 32768 and 4464. Without the break, a read returning 0 would loop
    // forever.
    for (uint32_t done = 0; done < plan.header.biSizeImage;) {
        uint32_t piece = plan.header.biSizeImage - done;
        if (piece > kReadPiece) piece = kReadPiece;
        uint32_t got = ReadFileAt(bitmap.file, offset + done, rows + done, piece);
        done += got;
        if (got < piece) break;
    }
    UnlockHandOver(block);
    CloseBitmapFile(&bitmap);
    return block;
}

// Refuses only UnsupportedMessage; other check outcomes pass. `*result` is written only on
// refusal, so callers return it only then.
bool AcceptTriplet(const TripletRecord* record, TW_UINT16* result) {
    if (CheckTripletState(record->DG, record->DAT, record->MSG, SourceState) != TripletCheck::UnsupportedMessage)
        return true;
    *result = FailTriplet(TripletReport(record->DG, record->DAT), TWCC_BADPROTOCOL);
    return false;
}
