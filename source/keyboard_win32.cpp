// The frame's windows and the keyboard hook that routes keys to the source's windows.
#include "frame_win32.h"

HWND SourceDialog = nullptr;
HWND AppParentWindow = nullptr;
HWND ActiveSourceDialog = nullptr;
uint8_t KeyRouteFlags = 0;
uint32_t ModifierKeys = 0;
bool SourceBusy = false;

namespace {
constexpr LPARAM kAltHeld = 1 << 29;
constexpr LPARAM kWasDown = 1 << 30;
constexpr LPARAM kReleasing = static_cast<LPARAM>(1u << 31);

// Keys are routed only while a window of the source is on screen; otherwise the
// application keeps all of its keys, Tab, F1 and Alt included.
bool SourceWindowShown() { return ActiveSourceDialog != nullptr && IsWindowVisible(ActiveSourceDialog); }

}  // namespace

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM virtualKey, LPARAM keyData) {
    if (code < 0) return CallNextHookEx(nullptr, code, virtualKey, keyData);
    if (code != HC_ACTION) return 0;

    const bool releasing = (keyData & kReleasing) != 0;
    if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL) {
        uint32_t bit = virtualKey == VK_SHIFT ? kModifierShift : kModifierCtrl;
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

bool DeferRoutedKey(HWND window, UINT message, WPARAM key, LPARAM data) {
    return PostMessageA(window, kMsgDeferredKey, MAKEWPARAM(LOWORD(key), LOWORD(message)), data) != FALSE;
}

RoutedKey DeferredKeyOf(WPARAM wParam, LPARAM lParam) { return {HIWORD(wParam), LOWORD(wParam), lParam}; }
