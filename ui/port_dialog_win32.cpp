// COMSELDLG: the port dialog with its standard controls, and ChoosePort.
#include "../camera/connection.h"
#include "../camera/link.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "dialogs_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

namespace {

constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;

// Black text on a transparent background over the grey brush, for the port dialog's controls.
INT_PTR ControlColour(WPARAM dc) {
    SetTextColor(reinterpret_cast<HDC>(dc), RGB(0, 0, 0));
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    return reinterpret_cast<INT_PTR>(GreyBrush());
}

HWND PortControl(int index) { return static_cast<HWND>(Dialog->PortDialogControls[index]); }

void SetUpPortDialog(HWND dialog) {
    Dialog->PortDialogControls[kPortOk] = GetDlgItem(dialog, IDOK);
    Dialog->PortDialogControls[kPortCancel] = GetDlgItem(dialog, IDCANCEL);
    Dialog->PortDialogControls[kPortList] = GetDlgItem(dialog, IDC_PORT_LIST);
    HWND list = PortControl(kPortList);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (UINT id = IDS_PORT_AUTOMATIC; id <= IDS_PORT_COM4; ++id) {
        char text[64];
        LoadUiText(id, text, sizeof text);
        SendMessageA(list, CB_INSERTSTRING, id - IDS_PORT_AUTOMATIC, reinterpret_cast<LPARAM>(text));
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(ModuleUi.PortNumber), 0);
    MessageBeep(MB_ICONQUESTION);
    SetUpPortButtons(Dialog);
}

// The index of the port dialog's control with the keyboard focus, or -1.
int16_t FocusedPortControl() {
    HWND focus = GetFocus();
    for (int16_t i = 0; i < 3; ++i)
        if (focus != nullptr && (focus == PortControl(i) || IsChild(PortControl(i), focus))) return i;
    return -1;
}

void ClosePortDialogOnChoice(HWND dialog) {
    if (ChoosePort() == 0) {
        CloseWithChoice(dialog);
        SetArrowCursor();
    }
}

void StopPollAndDisconnect() {
    if (ModuleUi.PollTimer != 0 && SourceDialog != nullptr) KillTimer(SourceDialog, ModuleUi.PollTimer);
    ModuleUi.PollTimer = 0;
    DisconnectCamera();
}

}  // namespace

HWND OpenPortDialog() { return OpenDialog("COMSELDLG", PortDialogProc); }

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
            const int position = static_cast<int>(SendMessageA(PortControl(kPortList), CB_GETCURSEL, 0, 0));
            int16_t ports[4];
            const int count = PortsToTry(position, ports);
            // The dialog stays painted meanwhile, and its Cancel ends the search.
            PortSearchRunning = true;
            PortSearchCancelled = false;
            int16_t found = 0;
            for (int i = 0; i < count && found == 0 && !PortSearchCancelled; ++i) {
                if (LinkProbe(ports[i]) != 0) continue;
                if (ConnectCamera(ports[i]) == 0 && !PortSearchCancelled) found = ports[i];
                else DisconnectCamera();
            }
            PortSearchRunning = false;
            if (PortSearchCancelled) {
                SetArrowCursor();
                Dialog->DialogFocus = kPortCancel;
                return ChoosePort();
            }
            if (found != 0) {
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
    if (Dialog == nullptr && message != WM_DESTROY) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            BeginDialog(dialog, 0, 0);
            SetUpPortDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) != 0) return FALSE;
            if (reinterpret_cast<HWND>(lParam) == PortControl(kPortOk)) Dialog->DialogFocus = kPortOk;
            else if (reinterpret_cast<HWND>(lParam) == PortControl(kPortCancel)) Dialog->DialogFocus = kPortCancel;
            else return FALSE;
            ClosePortDialogOnChoice(dialog);
            return TRUE;
        case WM_KEYDOWN:
            if (KeyRoutedFirstPress() && wParam == VK_TAB) {
                const int16_t focused = FocusedPortControl();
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
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG)
                return ControlColour(wParam);
            if (SharedMessage(dialog, message, wParam, &result)) return result;
            return FALSE;
    }
}
