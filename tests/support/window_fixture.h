// The fixture of the tests that hold the source in-process under Wine with its main window: an
// application window, the source opened and enabled through DS_Entry, the application's message
// loop, and the source closed again.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "frame_win32.h"
#include "inprocess_source.h"
#include "receive.h"
#include "twain_app.h"
#include "ui_win32.h"

class SourceWindowTest : public ::testing::Test {
protected:
    static constexpr TW_UINT32 kTestAppId = inprocess::kAppId;
    static constexpr TW_UINT32 kTestSourceId = inprocess::kSourceId;

    HWND app = nullptr;

    // The test application's window, of its own class; visible, 200 x 120 at 10, 10.
    static HWND MakeAppWindow(const char* className, WNDPROC procedure = DefWindowProcA, HBRUSH background = nullptr) {
        return inprocess::MakeAppWindow(className, "test application", procedure, background);
    }

    // Called once the module is loaded, before MSG_OPENDS: a test may choose another edition here.
    virtual void Loaded() {}

    // The module loaded afresh and the source opened, as after the application's MSG_OPENDS.
    void OpenSource() {
        ModuleLoad(GetModuleHandleA(nullptr));
        Loaded();
        AppParentWindow = nullptr;  // the previous test's application window is gone
        SourceState = kStateClosed;
        TW_IDENTITY source = SourceIdentity;
        source.Id = kTestSourceId;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    }

    // MSG_ENABLEDS over `app`: the main window exists afterwards.
    void EnableSource(TW_BOOL showUI) {
        TW_USERINTERFACE ui{showUI, FALSE, app};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_NE(Dialog, nullptr);
    }

    // The application's window made, the source opened and enabled.
    void OpenAndEnable(const char* className, TW_BOOL showUI) {
        app = MakeAppWindow(className);
        ASSERT_NE(app, nullptr);
        OpenSource();
        if (HasFatalFailure()) return;
        EnableSource(showUI);
    }

    // MSG_DISABLEDS and MSG_CLOSEDS, the application's window destroyed, the boxes of the end taken.
    void DisableAndClose() { inprocess::DisableAndClose(app); }
    void DestroyApp() {
        DestroyWindow(app);
        Pump(50);
        twainapp::TakeMessageBoxes();
    }

    TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
        return inprocess::Call(DG, DAT, MSG, data, kTestAppId);
    }
    twainapp::TripletCall Caller() {
        return [this](TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) { return Call(DG, DAT, MSG, data); };
    }

    // What the loop sees of each message before it goes to the source.
    virtual void Seen(const MSG&) {}

    // The application's message loop: every message goes to the source first.
    void PumpOnce() {
        inprocess::PumpOnce([this](const MSG& msg) { Seen(msg); });
    }
    void Pump(DWORD milliseconds) {
        inprocess::Pump(milliseconds, [this](const MSG& msg) { Seen(msg); });
    }
};
