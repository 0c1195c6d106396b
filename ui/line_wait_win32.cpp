// What the window's thread does while the camera link waits for the line: the windows are kept
// painted, the Stop button is read during an acquisition, and the port dialog's Cancel ends a
// search for the camera. The camera layer's wait callback for the main window's life.
#include "../camera/port.h"
#include "dialogs.h"
#include "ui_win32.h"

bool LineWaitServicing = false;
bool PortSearchRunning = false;
bool PortSearchCancelled = false;

namespace {

// The windows are serviced at most this often; the port returns about every 100 ms.
constexpr DWORD kServicePeriod = 25;
DWORD LastService = 0;

BOOL CALLBACK RedrawIfNeeded(HWND window, LPARAM) {
    if (IsWindowVisible(window)) RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

// A press of the port dialog's Cancel, or Escape in the dialog, during a search: taken from
// the queue so that it is not acted on twice, and remembered.
void ReadPortSearchCancel() {
    if (Dialog == nullptr || ModuleUi.OpenChildDialog == nullptr) return;
    HWND cancel = static_cast<HWND>(Dialog->PortDialogControls[kPortCancel]);
    MSG message;
    if (cancel != nullptr && PeekMessageA(&message, cancel, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE))
        PortSearchCancelled = true;
    while (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD)) {
        const bool inDialog =
            message.hwnd == ModuleUi.OpenChildDialog || IsChild(ModuleUi.OpenChildDialog, message.hwnd);
        if (!inDialog) break;
        PeekMessageA(&message, message.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        if (message.wParam == VK_ESCAPE) PortSearchCancelled = true;
    }
}

// False once the user has asked for the wait to end.
bool WaitGoesOn() {
    if (PortSearchRunning && PortSearchCancelled) return false;
    // Stop pressed during an acquisition step: the Stop button has its size only then.
    RECT stop{};
    if (ModuleUi.AcquireTimer != 0 && !ModuleUi.OperationRunning && ModuleUi.StopButton != nullptr &&
        GetWindowRect(ModuleUi.StopButton, &stop) && stop.right > stop.left)
        return false;
    return true;
}

}  // namespace

bool ServiceWindowsWhileWaiting() {
    if (LineWaitServicing) return WaitGoesOn();
    const DWORD now = GetTickCount();
    if (now - LastService < kServicePeriod) return WaitGoesOn();
    LastService = now;
    LineWaitServicing = true;
    // Peeking lets the display's events and other threads' sent messages in.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
    if (ModuleUi.OperationRunning) ReadStopButton();
    if (PortSearchRunning) ReadPortSearchCancel();
    EnumThreadWindows(GetCurrentThreadId(), RedrawIfNeeded, 0);
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
    LineWaitServicing = false;
    return WaitGoesOn();
}
