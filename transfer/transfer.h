// Image transfer: the staged image, the memory transfer in progress and the file-transfer target.
#pragma once

#include <cstdint>

#include "source.h"

// The staged bitmap file that every transfer triplet reads; set by acquisition
// before it calls NotifyXferReady.
extern char StagedImagePath[kPathSize];

// The memory transfer in progress.
struct MemXferRecord {
    bool Done;
    uint32_t BytesDelivered;
    int32_t CallCount;
};
extern MemXferRecord MemXferState;
void ResetMemXferState();

// Calls one memory transfer may take.
constexpr int32_t kMemXferCallLimit = 1000;

// What the next file transfer writes; "c:\twain.bmp" until an application names another.
constexpr int kFileXferTargetSize = 256;
extern char FileXferTarget[kFileXferTargetSize];
inline constexpr const char* kDefaultFileXferTarget = "c:\\twain.bmp";
