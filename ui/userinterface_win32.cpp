// DG_CONTROL / DAT_USERINTERFACE: enabling the source opens the main window, disabling hides it.
#include "../source/frame_win32.h"
#include "../transfer/transfer_win32.h"
#include "ui_win32.h"

namespace {

// DG_CONTROL / DAT_USERINTERFACE / MSG_ENABLEDS, in state 400
// A second enabling while the first window still exists (hidden, or left on screen)
// shows and reuses that window: only one main window may exist at a time.
TW_UINT16 EnableDS(const TW_USERINTERFACE* ui) {
    if (ui == nullptr) return FailNullData();
    AppParentWindow = static_cast<HWND>(ui->hParent);
    if (SourceDialog == nullptr || !IsWindow(SourceDialog)) {
        SourceDialog = nullptr;
        HWND window = CreateDialogParamA(ModuleInstance, "CPSPARAM", nullptr, MainWindowProc, 0);
        if (window == nullptr || !IsWindow(window)) {
            SourceDialog = nullptr;
            return FailTriplet(TripletReport(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS), TWCC_LOWMEMORY);
        }
        SourceDialog = window;
    } else {
        ShowWindow(SourceDialog, SW_SHOW);
    }
    if (AppParentWindow != nullptr) EnableWindow(AppParentWindow, FALSE);
    if (ui->ShowUI) ShowWindow(SourceDialog, SW_SHOW);
    SourceState = kStateEnabled;
    return TWRC_SUCCESS;
}

// DG_CONTROL / DAT_USERINTERFACE / MSG_DISABLEDS, in state 500 or 600
TW_UINT16 DisableDS(const TW_USERINTERFACE* ui) {
    if (ui == nullptr) return FailNullData();
    if (AppParentWindow != nullptr) EnableWindow(AppParentWindow, TRUE);
    if (ui->ShowUI == 0 && SourceDialog != nullptr) ShowWindow(SourceDialog, SW_HIDE);
    EndMemXfer();
    ReleaseFileXferTarget();
    SourceState = kStateOpen;
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 HandleUserInterface(TripletRecord* record) {
    const auto* ui = static_cast<const TW_USERINTERFACE*>(record->pData);
    switch (record->MSG) {
        case MSG_ENABLEDS: return EnableDS(ui);
        case MSG_DISABLEDS: return DisableDS(ui);
        default: return FailTriplet("General failure in response to DAT_USERINTERFACE.  ", TWCC_BADPROTOCOL);
    }
}

