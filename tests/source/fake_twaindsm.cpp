// A stand-in for the Working Group's Source Manager, built as TWAINDSM.dll for the in-process
// tests: the test hands its DSM_Entry and memory functions to the source as a TWAIN 2 manager
// does (DAT_ENTRYPOINT); DSM_Entry records each call it gets, and FakeDsmCalls hands the record
// over.
#include <windows.h>

#include "../../source/twain.h"

struct FakeDsmCall {
    TW_IDENTITY origin;
    TW_IDENTITY dest;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    TW_MEMREF data;
};

namespace {
constexpr int kMaxCalls = 16;
FakeDsmCall calls[kMaxCalls];
int callCount = 0;
}  // namespace

extern "C" __declspec(dllexport) TW_UINT16 WINAPI DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG,
                                                            TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    if (callCount < kMaxCalls) {
        FakeDsmCall& call = calls[callCount++];
        call = FakeDsmCall{};
        if (pOrigin != nullptr) call.origin = *pOrigin;
        if (pDest != nullptr) call.dest = *pDest;
        call.DG = DG;
        call.DAT = DAT;
        call.MSG = MSG;
        call.data = pData;
    }
    return TWRC_SUCCESS;
}

// Copies up to `room` recorded calls to `out` and forgets them; returns how many there were.
extern "C" __declspec(dllexport) int FakeDsmCalls(FakeDsmCall* out, int room) {
    const int taken = callCount;
    for (int i = 0; i < taken && i < room; ++i) out[i] = calls[i];
    callCount = 0;
    return taken;
}

// The memory functions a TWAIN 2 manager hands over with its entry point: global memory, as the
// Working Group's manager gives on Windows, each call counted.
namespace {
int allocations = 0;
int locks = 0;
}  // namespace

extern "C" __declspec(dllexport) TW_HANDLE WINAPI FakeDsmMemAllocate(TW_UINT32 size) {
    ++allocations;
    return GlobalAlloc(GHND, size);
}
extern "C" __declspec(dllexport) void WINAPI FakeDsmMemFree(TW_HANDLE handle) { GlobalFree(handle); }
extern "C" __declspec(dllexport) TW_MEMREF WINAPI FakeDsmMemLock(TW_HANDLE handle) {
    ++locks;
    return GlobalLock(handle);
}
extern "C" __declspec(dllexport) void WINAPI FakeDsmMemUnlock(TW_HANDLE handle) { GlobalUnlock(handle); }

// How many blocks the source allocated and locked through these, since the last call.
extern "C" __declspec(dllexport) int FakeDsmMemoryCalls(int* lockCount) {
    const int taken = allocations;
    if (lockCount != nullptr) *lockCount = locks;
    allocations = locks = 0;
    return taken;
}
