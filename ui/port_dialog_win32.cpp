// COMSELDLG: the port dialog with its standard controls, and ChoosePort.
#include <vector>

#include "../camera/connection.h"
#include "../camera/link.h"
#include "../camera/port.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "dialogs_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

namespace {

// Shows a COM port chooser and searches the chosen ports for a camera. SetUpPortDialog fills the
// list with port numbers as item data, SelectedPortChoice reads the selection back, and ChoosePort
// probes and connects. Buttons and keys first record the control in Dialog->DialogFocus, which
// decides whether ChoosePort cancels or searches; ClosePortDialogOnChoice then closes the dialog
// if the result is 0. PortSearchRunning and PortSearchCancelled carry the state of a running
// search.
constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;

// Black text on a transparent background over the grey brush, for the port dialog's controls.
INT_PTR ControlColour(WPARAM dc) {
    SetTextColor(reinterpret_cast<HDC>(dc), RGB(0, 0, 0));
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    return reinterpret_cast<INT_PTR>(GreyBrush());
}

HWND PortControl(int index) { return static_cast<HWND>(Dialog->PortDialogControls[index]); }

// The dropped list is as wide as its widest entry (a device's name can be long); the box keeps
// its size.
void FitDroppedWidth(HWND list) {
    // Measuring needs the list's own font in the device context; the old font goes back before the
    // context is released.
    HDC dc = GetDC(list);
    if (dc == nullptr) return;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[kPortFriendlyNameSize + 32] = {};
        // The length excludes the terminator, so a text as long as the buffer would not fit
        // either; such an entry is left out of the measurement.
        if (SendMessageA(list, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        SIZE extent{};
        if (GetTextExtentPoint32A(dc, text, lstrlenA(text), &extent) && extent.cx > widest) widest = extent.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    RECT box{};
    GetWindowRect(list, &box);
    // Room for the scroll bar, both edges and 8 pixels of air. With a 17-pixel scroll bar and
    // 2-pixel edges that is 17 + 4 + 8 = 29, so a 200-pixel text asks for 229.
    const int margin = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) + 8;
    // The width is only ever raised above the box's; shorter entries leave it alone.
    if (widest + margin > box.right - box.left) SendMessageA(list, CB_SETDROPPEDWIDTH, widest + margin, 0);
}

// One entry of the list, whose item data is its port number (0 for automatic selection).
void AddPortEntry(HWND list, const char* text, int16_t port) {
    // Gives the index of the new entry or a negative error code; the port number is attached only
    // to an entry that exists.
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(port));
}

// Automatic selection, then the system's ports in number order; the stored port is selected, or
// automatic selection where the system no longer has that port.
void SetUpPortDialog(HWND dialog) {
    // The handles are stored first because PortControl, and through it the rest of this dialog's
    // code, looks controls up by these indexes.
    Dialog->PortDialogControls[kPortOk] = GetDlgItem(dialog, IDOK);
    Dialog->PortDialogControls[kPortCancel] = GetDlgItem(dialog, IDCANCEL);
    Dialog->PortDialogControls[kPortList] = GetDlgItem(dialog, IDC_PORT_LIST);
    HWND list = PortControl(kPortList);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    char text[kPortFriendlyNameSize + 32];
    LoadUiText(IDS_PORT_AUTOMATIC, text, sizeof text);
    AddPortEntry(list, text, kPortChoiceAutomatic);
    char format[64];
    LoadUiText(IDS_PORT_NUMBERED, format, sizeof format);
    // ListSystemPorts gets a bare pointer and no size, so the vector must already hold its
    // elements, not just reserve them.
    std::vector<SystemPort> ports(kLastPortNumber);
    const int count = ListSystemPorts(ports.data());
    for (int i = 0; i < count; ++i) {
        PortEntryText(ports[i], format, text, sizeof text);
        AddPortEntry(list, text, ports[i].number);
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(PortListPosition(ModuleUi.PortNumber, ports.data(), count)),
                 0);
    // Has to follow the filling of the list, since it measures the entries present.
    FitDroppedWidth(list);
    MessageBeep(MB_ICONQUESTION);
    SetUpPortButtons(Dialog);
}

// The choice of the list's selected entry (kPortChoice*, or a port number).
int16_t SelectedPortChoice() {
    HWND list = PortControl(kPortList);
    const LRESULT position = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (position == CB_ERR) return kPortChoiceNone;
    const LRESULT port = SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(position), 0);
    return port == CB_ERR ? kPortChoiceNone : static_cast<int16_t>(port);
}

// The index of the port dialog's control with the keyboard focus, or -1.
int16_t FocusedPortControl() {
    HWND focus = GetFocus();
    for (int16_t i = 0; i < 3; ++i)
        if (focus != nullptr && (focus == PortControl(i) || IsChild(PortControl(i), focus))) return i;
    return -1;
}

// A result other than 0 keeps the dialog open for another choice. The arrow cursor is restored
// here because a successful ChoosePort returns with the wait cursor still set.
void ClosePortDialogOnChoice(HWND dialog) {
    if (ChoosePort() == 0) {
        CloseWithChoice(dialog);
        SetArrowCursor();
    }
}

// The poll timer goes first, so it starts no further polls once the camera is disconnected;
// zeroing its id keeps a second call from killing it again.
void StopPollAndDisconnect() {
    if (ModuleUi.PollTimer != 0 && SourceDialog != nullptr) KillTimer(SourceDialog, ModuleUi.PollTimer);
    ModuleUi.PollTimer = 0;
    DisconnectCamera();
}

}  // namespace

HWND OpenPortDialog() { return OpenDialog("COMSELDLG", PortDialogProc); }

// Acts on Dialog->DialogFocus and returns 0 when the dialog may close, 1 when it has to stay. The
// list counts as OK, so Enter on a highlighted port starts the search.
int ChoosePort() {
    if (Dialog == nullptr) return 1;
    switch (Dialog->DialogFocus) {
        case kPortCancel:
            StopPollAndDisconnect();
            ModuleUi.PendingRequest = kRequestIdle;
            return 0;
        case kPortOk:
        case kPortList: {
            SetWaitCursor();
            // Automatic selection tries the ports the system has now, the stored one first.
            std::vector<SystemPort> listed(kLastPortNumber);
            const int listedCount = ListSystemPorts(listed.data());
            int16_t ports[kPortsToTryRoom];
            const int count = PortsToTry(SelectedPortChoice(), ModuleUi.PortNumber, listed.data(), listedCount, ports);
            // The dialog stays painted meanwhile, and its Cancel ends the search.
            PortSearchRunning = true;
            // Reset before the loop, or a cancel left from an earlier search would end this one at
            // once.
            PortSearchCancelled = false;
            int16_t found = 0;
            for (int i = 0; i < count && found == 0 && !PortSearchCancelled; ++i) {
                // The probe weeds out ports that do not answer before a full connection is tried.
                if (LinkProbe(ports[i]) != 0) continue;
                // A connection made while a cancel came in is not kept: it is closed again like a
                // failed one, and the loop ends.
                if (ConnectCamera(ports[i]) == 0 && !PortSearchCancelled) found = ports[i];
                else DisconnectCamera();
            }
            PortSearchRunning = false;
            if (PortSearchCancelled) {
                SetArrowCursor();
                // Switches to the cancel case and calls itself once, so an interrupted search
                // cleans up exactly as a pressed Cancel does.
                Dialog->DialogFocus = kPortCancel;
                return ChoosePort();
            }
            if (found != 0) {
                // The working port is remembered and stored, so it becomes the selected entry next
                // time and the first one automatic selection tries.
                ModuleUi.PortNumber = found;
                WritePortNumber(found);
                return 0;
            }
            SetArrowCursor();
            ShowRequestMessage(ModuleUi.OpenChildDialog, IDS_CAMERA_INACCESSIBLE, kError);
            return 1;
        }
        default: return 1;
    }
}

INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    // Without the shared dialog data there is nothing to work on; WM_DESTROY still passes so that
    // FinishDialog runs.
    if (Dialog == nullptr && message != WM_DESTROY) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            BeginDialog(dialog, 0, 0);
            SetUpPortDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            // A button click carries notification code 0; the list's notifications, such as a
            // changed selection with code 1, end here.
            if (HIWORD(wParam) != 0) return FALSE;
            if (reinterpret_cast<HWND>(lParam) == PortControl(kPortOk)) Dialog->DialogFocus = kPortOk;
            else if (reinterpret_cast<HWND>(lParam) == PortControl(kPortCancel)) Dialog->DialogFocus = kPortCancel;
            else return FALSE;
            ClosePortDialogOnChoice(dialog);
            return TRUE;
        case WM_KEYDOWN:
            if (KeyRoutedFirstPress() && wParam == VK_TAB) {
                const int16_t focused = FocusedPortControl();
                // The mouse can have moved the real focus, so DialogFocus is brought in line
                // before the next tab stop is worked out from it.
                if (focused != -1) Dialog->DialogFocus = focused;
                Dialog->DialogFocus = NextDialogTabStop();
                SetFocus(PortControl(Dialog->DialogFocus));
            }
            return FALSE;
        case WM_KEYUP:
            if (KeyRoutedFirstPress() && wParam == VK_RETURN) {
                const int16_t focused = FocusedPortControl();
                if (focused != -1) Dialog->DialogFocus = focused;
                ClosePortDialogOnChoice(dialog);
            }
            return FALSE;
        case WM_CLOSE:
            StopPollAndDisconnect();
            CancelDialog(dialog);
            return TRUE;
        case WM_DESTROY: FinishDialog(dialog); return FALSE;
        default:
            // The dialog's own colour message is left out and goes on to SharedMessage; the
            // controls' ones get black text over the grey brush.
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG)
                return ControlColour(wParam);
            if (SharedMessage(dialog, message, wParam, &result)) return result;
            return FALSE;
    }
}
