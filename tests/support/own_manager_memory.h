// A TWAIN 2 manager whose memory is its own, not global memory, for the in-process tests: a handle
// is the address of a record of the block's size and bytes in a heap of the manager's, as a
// manager on another platform may give; every lock and unlock is counted.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

#include "twain.h"

namespace ownmemory {

struct OwnBlock {
    uint32_t size;
    uint32_t reserved;
    uint8_t bytes[4];
};

inline HANDLE Heap() {
    static HANDLE heap = HeapCreate(0, 0, 0);
    return heap;
}
inline int OwnLocks = 0;
inline int OwnUnlocks = 0;

inline TW_HANDLE WINAPI OwnAllocate(TW_UINT32 size) {
    auto* block = static_cast<OwnBlock*>(HeapAlloc(Heap(), HEAP_ZERO_MEMORY, sizeof(OwnBlock) + size));
    if (block != nullptr) block->size = size;
    return block;
}
inline void WINAPI OwnFree(TW_HANDLE handle) { HeapFree(Heap(), 0, handle); }
inline TW_MEMREF WINAPI OwnLock(TW_HANDLE handle) {
    ++OwnLocks;
    return static_cast<OwnBlock*>(handle)->bytes;
}
inline void WINAPI OwnUnlock(TW_HANDLE) { ++OwnUnlocks; }
inline TW_UINT16 WINAPI OwnEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    return TWRC_SUCCESS;
}

// The entry point such a manager hands over with DAT_ENTRYPOINT; the counts start again.
inline TW_ENTRYPOINT Entry() {
    OwnLocks = OwnUnlocks = 0;
    TW_ENTRYPOINT entry{};
    entry.Size = sizeof(TW_ENTRYPOINT);
    entry.DSM_Entry = OwnEntry;
    entry.DSM_MemAllocate = OwnAllocate;
    entry.DSM_MemFree = OwnFree;
    entry.DSM_MemLock = OwnLock;
    entry.DSM_MemUnlock = OwnUnlock;
    return entry;
}

inline TW_HANDLE OwnBlockOf(const std::vector<uint8_t>& bytes) {
    TW_HANDLE handle = OwnAllocate(static_cast<TW_UINT32>(bytes.size()));
    std::memcpy(static_cast<OwnBlock*>(handle)->bytes, bytes.data(), bytes.size());
    return handle;
}
inline std::vector<uint8_t> BytesOf(TW_HANDLE handle) {
    const auto* block = static_cast<const OwnBlock*>(handle);
    return std::vector<uint8_t>(block->bytes, block->bytes + block->size);
}

}  // namespace ownmemory
