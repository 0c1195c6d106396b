// The source held in this process, as the in-process tests and the Wine benchmarks drive it: the
// application's triplet call straight into DS_Entry and the application's message loop.
#pragma once

#include <windows.h>

#include "frame_win32.h"
#include "message_loop.h"

namespace inprocess {

// The application's identity id, and the source's at MSG_OPENDS.
constexpr TW_UINT32 kAppId = 5;
constexpr TW_UINT32 kSourceId = 9;

// One triplet from the application `appId` to the source.
inline TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data, TW_UINT32 appId = kAppId) {
    TW_IDENTITY identity{};
    identity.Id = appId;
    return DS_Entry(&identity, DG, DAT, MSG, data);
}

// The loop's call: a Source Manager hands events only to an open source.
inline TW_UINT16 EventCall(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return SourceState >= kStateOpen ? Call(DG, DAT, MSG, data) : TW_UINT16{TWRC_NOTDSEVENT};
}

// The application's window, of its own class; visible, 200 x 120 at 10, 10.
inline HWND MakeAppWindow(const char* className, const char* title, WNDPROC procedure = DefWindowProcA,
                          HBRUSH background = nullptr) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = procedure;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = className;
    cls.hbrBackground = background;
    RegisterClassA(&cls);
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120, nullptr, nullptr,
                           cls.hInstance, nullptr);
}

// MSG_OPENDS, then MSG_ENABLEDS with the window over `parent`: true when both succeed.
inline bool OpenAndEnable(HWND parent, TW_BOOL showUI = TRUE) {
    TW_IDENTITY source = SourceIdentity;
    source.Id = kSourceId;
    TW_USERINTERFACE ui{showUI, FALSE, parent};
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS &&
           Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
}

// MSG_DISABLEDS for the window over `parent`, then MSG_CLOSEDS.
inline void DisableAndClose(HWND parent) {
    TW_USERINTERFACE ui{TRUE, FALSE, parent};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
}

// Every waiting message through the loop, the source's first.
inline void PumpOnce(const twainapp::MessageSeen& seen = {}) { twainapp::PumpWaiting(EventCall, seen); }
// The loop for `milliseconds`.
inline void Pump(DWORD milliseconds, const twainapp::MessageSeen& seen = {}) {
    twainapp::PumpFor(EventCall, milliseconds, seen);
}

}  // namespace inprocess
