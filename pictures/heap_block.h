// The maker's heap block of a JPEG thumbnail, found in its leading APP0 segments: nested heaps
// of tagged entries, one of which names the camera's maker and model.
#pragma once

#include <cstdint>

constexpr int kHeapTextSize = 256;

struct HeapBlockNames {
    char maker[kHeapTextSize + 1];
    char model[kHeapTextSize + 1];
};

// Clears `names`, then fills them from the block. True when the file carries a heap block
// (its names stay empty if the block holds no make and model entry). Every offset and size
// is checked against its segment; nesting is bounded.
bool ReadHeapBlock(const uint8_t* data, uint32_t size, HeapBlockNames* names);
