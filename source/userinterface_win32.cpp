// DG_CONTROL / DAT_USERINTERFACE and the keyboard hook that routes keys to the source's windows.
#include "../ui/ui_win32.h"
#include "frame_win32.h"

HWND SourceDialog = nullptr;
HWND AppParentWindow = nullptr;
HWND ActiveSourceDialog = nullptr;
uint8_t KeyRouteFlags = 0;
uint32_t ModifierKeys = 0;
bool SourceBusy = false;

namespace {
constexpr uint8_t kRouteInProgress = 1;
constexpr uint8_t kRouteFirstPress = 2;
constexpr uint32_t kShiftHeld = 4;
constexpr uint32_t kCtrlHeld = 8;
constexpr LPARAM kAltHeld = 1 << 29;
constexpr LPARAM kWasDown = 1 << 30;
constexpr LPARAM kReleasing = static_cast<LPARAM>(1u << 31);

constexpr const char* kEnablePrefix = "General failure in response to MSG_ENABLEDS.  ";
constexpr const char* kDisablePrefix = "General failure in response to MSG_DISABLEDS.  ";

// DG_CONTROL / DAT_USERINTERFACE / MSG_ENABLEDS
// A second enabling while the first window still exists (hidden, or left on screen)
// shows and reuses that window: only one main window may exist at a time.
TW_UINT16 EnableDS(const TW_USERINTERFACE* ui) {
    if (SourceState != kStateOpen) return FailTriplet(kEnablePrefix, TWCC_SEQERROR);
    if (ui == nullptr) return FailNullData();
    AppParentWindow = static_cast<HWND>(ui->hParent);
    if (SourceDialog == nullptr || !IsWindow(SourceDialog)) {
        SourceDialog = nullptr;
        HWND window = CreateDialogParamA(ModuleInstance, "CPSPARAM", nullptr, MainWindowProc, 0);
        if (window == nullptr || !IsWindow(window)) {
            SourceDialog = nullptr;
            return FailTriplet(kEnablePrefix, TWCC_LOWMEMORY);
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

// DG_CONTROL / DAT_USERINTERFACE / MSG_DISABLEDS
TW_UINT16 DisableDS(const TW_USERINTERFACE* ui) {
    if (SourceState != kStateEnabled && SourceState != kStateXferReady)
        return FailTriplet(kDisablePrefix, TWCC_SEQERROR);
    if (ui == nullptr) return FailNullData();
    if (AppParentWindow != nullptr) EnableWindow(AppParentWindow, TRUE);
    if (ui->ShowUI == 0 && SourceDialog != nullptr) ShowWindow(SourceDialog, SW_HIDE);
    SourceState = kStateOpen;
    return TWRC_SUCCESS;
}

// Keys are routed only while a window of the source is on screen; otherwise the
// application keeps all of its keys, Tab, F1 and Alt included.
bool SourceWindowShown() { return ActiveSourceDialog != nullptr && IsWindowVisible(ActiveSourceDialog); }

}  // namespace

TW_UINT16 HandleUserInterface(TripletRecord* record) {
    const auto* ui = static_cast<const TW_USERINTERFACE*>(record->pData);
    switch (record->MSG) {
        case MSG_ENABLEDS: return EnableDS(ui);
        case MSG_DISABLEDS: return DisableDS(ui);
        default: return FailTriplet("General failure in response to DAT_USERINTERFACE.  ", TWCC_BADPROTOCOL);
    }
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM virtualKey, LPARAM keyData) {
    if (code < 0) return CallNextHookEx(nullptr, code, virtualKey, keyData);
    if (code != HC_ACTION) return 0;

    const bool releasing = (keyData & kReleasing) != 0;
    if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL) {
        uint32_t bit = virtualKey == VK_SHIFT ? kShiftHeld : kCtrlHeld;
        if (releasing) ModifierKeys &= ~bit;
        else ModifierKeys |= bit;
        return 0;
    }

    if (!SourceWindowShown()) return 0;

    LRESULT result = (virtualKey == VK_TAB || virtualKey == VK_F1) ? 1 : 0;
    const bool alt = (keyData & kAltHeld) != 0;
    KeyRouteFlags |= kRouteInProgress;
    if (!releasing) {
        // A repeated key-down is routed without the first-press bit, which stays for its key-up.
        const uint8_t heldFirstPress = KeyRouteFlags & kRouteFirstPress;
        if (keyData & kWasDown) KeyRouteFlags &= ~kRouteFirstPress;
        else if (!SourceBusy) KeyRouteFlags |= kRouteFirstPress;
        SendMessageA(ActiveSourceDialog, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, keyData);
        if (keyData & kWasDown) KeyRouteFlags |= heldFirstPress;
        if (alt) result = 1;
    } else {
        SendMessageA(ActiveSourceDialog, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, keyData);
        if (alt) result = 1;
        KeyRouteFlags &= ~kRouteFirstPress;
    }
    KeyRouteFlags &= ~kRouteInProgress;
    return result;
}
