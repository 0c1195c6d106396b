// What the tests share that drive the source's main window through a Source Manager, with the
// emulated camera on a port: the window's caption, the source's control file, the set-up an
// imaging application does before it enables the source, and waiting with the loop running.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "twain_app.h"
#include "window_points.h"
#include "window_tools.h"

namespace managerwindow {

using twainapp::Caption;
using twainapp::CellCentre;
using twainapp::kAboutButton;
using twainapp::kAcquireButton;
using twainapp::kCameraButton;
using twainapp::kCameraInfoButton;
using twainapp::kEraseAllButton;
using twainapp::kExitButton;
using twainapp::kMarkButton;
using twainapp::kPcButton;

// The source control file, where the COM port and the thumbnail cache's settings are kept.
inline std::string ControlFile() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\twain_32\\LMT_32\\LMT_32.src";
}

// Like an imaging application, asks about a capability first: the source then knows its control
// file.
inline void AskFirstCapability(twainapp::Session& session) {
    TW_CAPABILITY cap{CAP_XFERCOUNT, 0, nullptr};
    session.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    if (cap.hContainer != nullptr) GlobalFree(cap.hContainer);
}

// The COM port the source keeps for its product (`port` "1" is COM1; nullptr removes it).
inline bool StorePort(twainapp::Session& session, const char* port) {
    return WritePrivateProfileStringA(session.source().ProductName, "Com", port, ControlFile().c_str()) != 0;
}

// MSG_ENABLEDS without the user interface's choice: the main window, found by its caption and
// brought to the front, in *window.
inline void EnableMainWindow(twainapp::Session& session, HWND* window) {
    ASSERT_EQ(session.EnableSource(FALSE), TWRC_SUCCESS);
    session.PumpEvents(400);
    *window = FindWindowA("#32770", "Lumet");
    ASSERT_NE(*window, nullptr);
    ASSERT_TRUE(twainapp::BringToFront(*window));
    session.PumpEvents(50);
}

// Runs the loop until `done`, at most `deadline` ms; whether it came.
inline bool PumpUntil(twainapp::Session& session, const std::function<bool()>& done, DWORD deadline = 60000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > deadline) return false;
        session.PumpEvents(50);
    }
    return true;
}

}  // namespace managerwindow
