// The port, folder and source dialogs: their shared messages, COMSELDLG with ChoosePort, and
// the skinned FOLDERDLG and DIRSELDLG with their mouse and keys.
#include "dialogs_win32.h"

#include <cstring>

#include "../camera/camera.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

// Runs the port, folder and source choices as modeless dialogs over the main window. Each
// procedure sets up its dialog on WM_INITDIALOG, which also disables the main window, and then
// turns mouse and key messages into changes of focus, flags or shown source. A choice or a cancel
// destroys the window, and FinishDialog, run from WM_DESTROY, keeps or rolls back the settings
// depending on whether PendingRequest is still set. Button states and focus live in the shared
// Dialog state, so these dialogs rely on being open one at a time.
int16_t ShownSourceIndex = 0;

namespace {

constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;
// Bit 30 of a key message's lParam tells that the key was already down, which on WM_KEYDOWN marks
// an automatic repeat.
constexpr LPARAM kRepeatBit = 1 << 30;
constexpr int kFolderWidth = 256, kFolderHeight = 125;
constexpr int kSourceWidth = 306, kSourceHeight = 105;
constexpr UINT kFolderBackground = 1165;
constexpr UINT kSourceBackground = 1402;
constexpr UINT kSamplesPicture = 1400;
constexpr UINT kDiskPicture = 1401;
constexpr COLORREF kWhite = RGB(255, 255, 255);

HBRUSH DialogBrush = nullptr;
// Index of the button the mouse went down on, or -1. It is internal to this file and separate from
// the variable of the same name that the shared dialog parts export.
int16_t PressedDialogButton = -1;
char SourceCounter[12] = {};
// Loaded once when the dialog opens and kept, since every repaint draws them again.
char FolderTexts[4][64] = {};
char SourceTexts[2][64] = {};

void SetWaitCursor() { SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); }   // IDC_WAIT
void SetArrowCursor() { SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); }  // IDC_ARROW

bool KeysAct() { return KeyRouteFlags == 3; }

HBRUSH GreyBrush() {
    if (DialogBrush == nullptr) DialogBrush = CreateSolidBrush(RGB(192, 192, 192));
    return DialogBrush;
}

// WM_INITDIALOG of all three: the dialog takes the keys, the main window waits, the dialog is
// centred on the desktop (at the given size, or its own when 0).
void BeginDialog(HWND dialog, int width, int height) {
    OpenChildDialog = dialog;
    ActiveSourceDialog = dialog;
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, FALSE);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    // A zero size takes the window's current one, and SWP_NOSIZE below then leaves it alone. For
    // the 256 by 125 folder dialog on an 800 by 600 screen the corner is (272, 237).
    const int w = width != 0 ? width : rect.right - rect.left;
    const int h = height != 0 ? height : rect.bottom - rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(dialog, HWND_NOTOPMOST, x, y, w, h, SWP_NOACTIVATE | (width != 0 ? 0 : SWP_NOSIZE));
}

// WM_DESTROY of all three: a cancelled request gives back the storage mode and source flags.
void FinishDialog(HWND dialog) {
    // CancelDialog and the port dialog's Cancel set the request to idle before the window is
    // destroyed; a choice leaves it pending, so the new settings survive.
    if (PendingRequest == kRequestIdle) {
        StorageMode = SavedStorageMode;
        if (Dialog != nullptr) Dialog->SourceFlags = Dialog->SavedSourceFlags;
    }
    ActiveSourceDialog = SourceDialog;
    if (OpenChildDialog == dialog) OpenChildDialog = nullptr;
    PollState = kPollIdle;
    PressedDialogButton = -1;
}

// Closes with a choice: the request goes on at the main window's next paint.
void CloseWithChoice(HWND dialog) {
    // Enabled before the dialog is destroyed, so that Windows can activate the main window again
    // and not one of another program.
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, TRUE);
    DestroyWindow(dialog);
    // Posted, not sent, so the request goes on only after the current message has been dealt with
    // and the dialog is gone.
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, WM_PAINT, 0, 0);
}

void CancelDialog(HWND dialog) {
    // Has to precede DestroyWindow, which runs FinishDialog before it returns.
    PendingRequest = kRequestIdle;
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, TRUE);
    DestroyWindow(dialog);
}

// Black text on a transparent background over the grey brush, for the port dialog's controls.
INT_PTR ControlColour(WPARAM dc) {
    SetTextColor(reinterpret_cast<HDC>(dc), RGB(0, 0, 0));
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    return reinterpret_cast<INT_PTR>(GreyBrush());
}

// The messages all three answer alike; true when handled, with *result the answer.
bool SharedMessage(HWND dialog, UINT message, WPARAM wParam, INT_PTR* result) {
    switch (message) {
        case WM_CTLCOLORDLG: *result = reinterpret_cast<INT_PTR>(GreyBrush()); return true;
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            *result = DialogPaletteMessage(dialog, message, wParam);
            return true;
        default: return false;
    }
}

void LoadText(UINT id, char* text, int size) {
    // LoadStringA may find no string; the text is then empty instead of holding what was there
    // before.
    text[0] = '\0';
    LoadStringA(ModuleInstance, id, text, size);
}

HWND OpenDialog(const char* name, DLGPROC procedure) {
    // The dialog procedures fill the Dialog state during WM_INITDIALOG, which arrives before
    // CreateDialogParamA returns, so that state has to exist first.
    if (SourceDialog == nullptr || Dialog == nullptr) return nullptr;
    return CreateDialogParamA(ModuleInstance, name, SourceDialog, procedure, 0);
}

// Text in a font, transparent, on a dialog.
void DrawLabel(HWND dialog, HFONT font, const char* text, int length, int x, int y) {
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return;
    // The previous font is selected back before the device context is released, so the label font
    // is not left selected in it.
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    TextOutA(dc, x, y, text, length);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

void DrawButtonLook(HWND dialog, int16_t index, uint32_t look) {
    const SkinButton& b = Dialog->DialogButtons[index];
    DrawSkinBitmap(dialog, look, b.left, b.top, SRCCOPY);
}

// The resting look of a dialog button: disabled, focused or normal.
uint32_t RestingLook(int16_t index) {
    const SkinButton& b = Dialog->DialogButtons[index];
    // Being disabled wins over having the focus.
    if (!b.enabled) return b.disabled;
    return index == Dialog->DialogFocus ? b.focused : b.normal;
}

void PointOf(LPARAM lParam, int* x, int* y) {
    *x = static_cast<short>(LOWORD(lParam));
    *y = static_cast<short>(HIWORD(lParam));
}

// ---------------------------------------------------------------------------
// COMSELDLG
// ---------------------------------------------------------------------------

HWND PortControl(int index) { return static_cast<HWND>(Dialog->PortDialogControls[index]); }

void SetUpPortDialog(HWND dialog) {
    // Stored first, because PortControl reads these handles here and in the later messages.
    Dialog->PortDialogControls[kPortOk] = GetDlgItem(dialog, IDOK);
    Dialog->PortDialogControls[kPortCancel] = GetDlgItem(dialog, IDCANCEL);
    Dialog->PortDialogControls[kPortList] = GetDlgItem(dialog, IDC_PORT_LIST);
    HWND list = PortControl(kPortList);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    // The string identifiers must be consecutive: each one's distance from the first is its list
    // position. The automatic entry sits at 0, and CB_INSERTSTRING keeps this order even in a
    // sorted list, unlike CB_ADDSTRING.
    for (UINT id = IDS_PORT_AUTOMATIC; id <= IDS_PORT_COM4; ++id) {
        char text[64];
        LoadText(id, text, sizeof text);
        SendMessageA(list, CB_INSERTSTRING, id - IDS_PORT_AUTOMATIC, reinterpret_cast<LPARAM>(text));
    }
    // List position and port number are the same thing here: PortNumber 3 selects the entry at
    // position 3, and 0 selects the automatic one.
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(PortNumber), 0);
    MessageBeep(MB_ICONQUESTION);
    SetUpPortButtons(Dialog);
}

// The index of the port dialog's control with the keyboard focus, or -1.
int16_t FocusedPortControl() {
    // A combo box can give the keyboard focus to a child window of its own, so the children of
    // each control count as the control.
    HWND focus = GetFocus();
    for (int16_t i = 0; i < 3; ++i)
        if (focus != nullptr && (focus == PortControl(i) || IsChild(PortControl(i), focus))) return i;
    return -1;
}

// Closes the dialog when ChoosePort returns 0, which covers both a connected port and Cancel;
// PendingRequest tells the two apart afterwards. On 1 the dialog stays open for another try.
void ClosePortDialogOnChoice(HWND dialog) {
    if (ChoosePort() == 0) {
        CloseWithChoice(dialog);
        // ChoosePort leaves the wait cursor on when it succeeds, so it is reset here.
        SetArrowCursor();
    }
}

void StopPollAndDisconnect() {
    // The timer is stopped before the camera is disconnected, so no new poll is started for a link
    // that is going away.
    if (PollTimer != 0 && SourceDialog != nullptr) KillTimer(SourceDialog, PollTimer);
    PollTimer = 0;
    DisconnectCamera();
}

// ---------------------------------------------------------------------------
// FOLDERDLG
// ---------------------------------------------------------------------------

void PaintFolderDialog(HWND dialog) {
    // The background covers the whole dialog, so it has to be drawn before the labels and buttons.
    DrawSkinBitmap(dialog, kFolderBackground, 0, 0, SRCCOPY);
    const bool jp = JapaneseLayout;
    const int textX = jp ? 2 : 40;
    DrawLabel(dialog, LabelFont, FolderTexts[0], lstrlenA(FolderTexts[0]), textX, 5);
    DrawLabel(dialog, LabelFont, FolderTexts[1], lstrlenA(FolderTexts[1]), textX, 20);
    DrawLabel(dialog, LabelFont, FolderTexts[2], lstrlenA(FolderTexts[2]), jp ? 0 : 5, 80);
    DrawLabel(dialog, LabelFont, FolderTexts[3], lstrlenA(FolderTexts[3]), jp ? 85 : 84, 80);
    for (int16_t i : {kFolderOk, kFolderCancel}) {
        const SkinButton& b = Dialog->DialogButtons[i];
        // No disabled look is needed, as SetUpFolderButtons enables both buttons and nothing here
        // disables them.
        DrawButtonLook(dialog, i, i == Dialog->DialogFocus ? b.focused : b.normal);
    }
    DrawSkinBitmap(dialog, FolderChoiceLook(Dialog->SourceFlags, Dialog->DialogFocus == kFolderChoice), 10, 40,
                   SRCCOPY);
}

void ChooseFolderHalf(HWND dialog, int x) {
    // Replaces only the gallery bit and keeps the other flags. FolderChoiceAt's 0 or 1 is merged
    // in as it is, which relies on the flag being bit 0. A click at x = 80 takes the first
    // gallery, one at 81 the second.
    Dialog->SourceFlags = static_cast<uint8_t>((Dialog->SourceFlags & ~kFlagsSecondGallery) | FolderChoiceAt(x));
    Dialog->DialogFocus = kFolderChoice;
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

void FolderMouse(HWND dialog, UINT message, WPARAM keys, LPARAM point) {
    int x, y;
    PointOf(point, &x, &y);
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!(keys & MK_LBUTTON)) break;
            PressedDialogButton = HitTestDialogButton(x, y);
            // OK and Cancel act on release, so a press only shows them held down. The folder
            // choice takes effect at once.
            if (PressedDialogButton == kFolderOk || PressedDialogButton == kFolderCancel) {
                Dialog->DialogFocus = PressedDialogButton;
                DrawButtonLook(dialog, PressedDialogButton, Dialog->DialogButtons[PressedDialogButton].pressed);
            } else if (PressedDialogButton == kFolderChoice) {
                ChooseFolderHalf(dialog, x);
            }
            break;
        case WM_MOUSEMOVE:
            // Leaving the pressed button drops the press for good: coming back with the mouse
            // still down and releasing does nothing. The posted paint restores the resting look.
            if (PressedDialogButton != -1 && HitTestDialogButton(x, y) != PressedDialogButton) {
                PostMessageA(dialog, WM_PAINT, 0, 0);
                PressedDialogButton = -1;
            }
            break;
        case WM_LBUTTONUP: {
            const int16_t pressed = PressedDialogButton;
            // Cleared before anything acts on it, since closing destroys the dialog from inside
            // this handler.
            PressedDialogButton = -1;
            if (pressed == -1 || HitTestDialogButton(x, y) != pressed) break;
            if (pressed == kFolderOk || pressed == kFolderCancel) {
                DrawButtonLook(dialog, pressed, Dialog->DialogButtons[pressed].normal);
                if (pressed == kFolderOk) CloseWithChoice(dialog);
                else CancelDialog(dialog);
            }
            break;
        }
        case WM_LBUTTONDBLCLK:
            // The first click of the pair has already picked a half; the second picks again at its
            // own point and accepts.
            if (HitTestDialogButton(x, y) == kFolderChoice) {
                ChooseFolderHalf(dialog, x);
                CloseWithChoice(dialog);
            }
            break;
        default: break;
    }
}

void FolderKey(HWND dialog, UINT message, WPARAM key, LPARAM data) {
    // Only meaningful for key-downs. On a key-up this bit is always set, so the release branch
    // must not test it.
    const bool repeat = (data & kRepeatBit) != 0;
    if (message == WM_KEYDOWN) {
        if (key == VK_TAB) {
            Dialog->DialogFocus = NextDialogTabStop();
            PostMessageA(dialog, WM_PAINT, 0, 0);
        } else if (key == VK_RETURN && !repeat) {
            // Return on the folder choice means OK. The focus moves now so that OK is drawn
            // pressed; the dialog closes when the key comes up.
            if (Dialog->DialogFocus == kFolderChoice) Dialog->DialogFocus = kFolderOk;
            DrawButtonLook(dialog, Dialog->DialogFocus, Dialog->DialogButtons[Dialog->DialogFocus].pressed);
        } else if ((key == VK_LEFT || key == VK_RIGHT) && !repeat) {
            // The arrows set a definite half and do not toggle: Left is the first gallery and
            // Right the second, whatever was chosen before.
            Dialog->SourceFlags = static_cast<uint8_t>((Dialog->SourceFlags & ~kFlagsSecondGallery) |
                                                       (key == VK_RIGHT ? kFlagsSecondGallery : 0));
            Dialog->DialogFocus = kFolderChoice;
            PostMessageA(dialog, WM_PAINT, 0, 0);
        }
    } else if (message == WM_KEYUP && key == VK_RETURN) {
        // Anything but Cancel accepts, including a focus still on the folder choice.
        if (Dialog->DialogFocus == kFolderCancel) CancelDialog(dialog);
        else CloseWithChoice(dialog);
    }
}

// ---------------------------------------------------------------------------
// DIRSELDLG
// ---------------------------------------------------------------------------

bool ShowsSamples() { return ShownSourceIndex == Dialog->SamplesIndex; }

void PaintSourceDialog(HWND dialog) {
    DrawSkinBitmap(dialog, kSourceBackground, 0, 0, SRCCOPY);
    const bool jp = JapaneseLayout;
    DrawLabel(dialog, StatusFont, SourceTexts[0], lstrlenA(SourceTexts[0]), jp ? 20 : 35, jp ? 8 : 10);
    DrawLabel(dialog, StatusFont, SourceTexts[1], lstrlenA(SourceTexts[1]), jp ? 20 : 35, jp ? 25 : 28);
    for (int16_t i = kSourceOk; i <= kSourceNext; ++i) DrawButtonLook(dialog, i, RestingLook(i));
    // An index outside the list array falls back to the first entry, so SourceList is not read
    // beyond its end.
    const int16_t index = ShownSourceIndex < 0 || ShownSourceIndex >= kSourceListSize ? 0 : ShownSourceIndex;
    if (ShowsSamples()) {
        char label[16] = {};
        LoadText(IDS_CAPTION_SAMPLES, label, 10);  // at most 9 characters
        DrawSkinBitmap(dialog, kSamplesPicture, 228, 8, SRCCOPY);
        DrawLabel(dialog, StatusFont, label, lstrlenA(label), jp ? 242 : 240, 38);
    } else {
        DrawSkinBitmap(dialog, kDiskPicture, 228, 8, SRCCOPY);
        const char* path = Dialog->SourceList[index];
        // Draws at most the first two characters, so a path such as C:\PHOTOS shows C: under the
        // disk. Shorter paths are measured by hand to avoid drawing past their terminator.
        DrawLabel(dialog, StatusFont, path, path[0] == '\0' ? 0 : (path[1] == '\0' ? 1 : 2), jp ? 255 : 257, 38);
    }
    SourceCounterText(SourceCounter, index, Dialog->SourceCount);
    DrawLabel(dialog, StatusFont, SourceCounter, lstrlenA(SourceCounter), jp ? 243 : 250, 54);
}

void ChooseSource(HWND dialog) {
    // Checked against the number of sources in use, which is stricter than the array size used for
    // painting.
    const int16_t index = ShownSourceIndex < 0 || ShownSourceIndex >= Dialog->SourceCount ? 0 : ShownSourceIndex;
    // The path must be in CatalogRoot before the dialog closes, as the request resumes from there.
    // lstrcpynA cuts an overlong path to fit and still terminates it.
    lstrcpynA(CatalogRoot, Dialog->SourceList[index], kCatalogRootSize);
    CloseWithChoice(dialog);
}

void StepBack(HWND dialog) {
    // Updates the shown index, the enabled buttons and the focus together; the posted paint then
    // shows all three, with the counter.
    StepSourceBack(Dialog, &ShownSourceIndex);
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

void StepForward(HWND dialog) {
    StepSourceForward(Dialog, &ShownSourceIndex);
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

void SourceMouse(HWND dialog, UINT message, WPARAM keys, LPARAM point) {
    int x, y;
    PointOf(point, &x, &y);
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!(keys & MK_LBUTTON)) break;
            PressedDialogButton = HitTestDialogButton(x, y);
            if (PressedDialogButton != -1) {
                Dialog->DialogFocus = PressedDialogButton;
                DrawButtonLook(dialog, PressedDialogButton, Dialog->DialogButtons[PressedDialogButton].pressed);
            }
            break;
        case WM_MOUSEMOVE:
            if (PressedDialogButton != -1 && HitTestDialogButton(x, y) != PressedDialogButton) {
                // Redraws the four buttons directly, without the background. PressedDialogButton
                // is forgotten afterwards, so a release elsewhere has no effect.
                for (int16_t i = kSourceOk; i <= kSourceNext; ++i) DrawButtonLook(dialog, i, RestingLook(i));
                PressedDialogButton = -1;
            }
            break;
        case WM_LBUTTONUP: {
            const int16_t pressed = PressedDialogButton;
            PressedDialogButton = -1;
            // A release counts only on the button where the press began.
            if (pressed == -1 || HitTestDialogButton(x, y) != pressed) break;
            DrawButtonLook(dialog, pressed, Dialog->DialogButtons[pressed].normal);
            switch (pressed) {
                case kSourceOk: ChooseSource(dialog); break;
                case kSourceCancel: CancelDialog(dialog); break;
                case kSourcePrevious: StepBack(dialog); break;
                case kSourceNext: StepForward(dialog); break;
                default: break;
            }
            break;
        }
        case WM_LBUTTONDBLCLK:
            // Only the picture box accepts a double click: x from 230 to 290 and y from 10 to 55.
            if (InSourcePicture(x, y)) ChooseSource(dialog);
            break;
        default: break;
    }
}

void SourceKey(HWND dialog, UINT message, WPARAM key, LPARAM data) {
    const bool repeat = (data & kRepeatBit) != 0;
    if (message == WM_KEYDOWN) {
        if (key == VK_TAB) {
            Dialog->DialogFocus = NextDialogTabStop();
            PostMessageA(dialog, WM_PAINT, 0, 0);
        } else if (key == VK_RETURN && !repeat) {
            // Return never steps through the sources. With the focus on an arrow button it moves
            // to OK, and the release then chooses the source shown.
            if (Dialog->DialogFocus == kSourcePrevious || Dialog->DialogFocus == kSourceNext)
                Dialog->DialogFocus = kSourceOk;
            DrawButtonLook(dialog, Dialog->DialogFocus, Dialog->DialogButtons[Dialog->DialogFocus].pressed);
        } else if (key == VK_LEFT) {
            // Repeats are let through, so holding the key walks along the list. The enabled test
            // stops it at the first source, as the one below does at the last.
            if (Dialog->DialogButtons[kSourcePrevious].enabled) StepBack(dialog);
        } else if (key == VK_RIGHT) {
            if (Dialog->DialogButtons[kSourceNext].enabled) StepForward(dialog);
        }
    } else if (message == WM_KEYUP && key == VK_RETURN) {
        if (Dialog->DialogFocus == kSourceCancel) CancelDialog(dialog);
        else ChooseSource(dialog);
    }
}

// The input messages of the two skinned dialogs.
bool IsMouse(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP ||
           message == WM_LBUTTONDBLCLK;
}

}  // namespace

HWND OpenPortDialog() { return OpenDialog("COMSELDLG", PortDialogProc); }
HWND OpenFolderDialog() { return OpenDialog("FOLDERDLG", FolderDialogProc); }
HWND OpenSourceChoiceDialog() { return OpenDialog("DIRSELDLG", SourceChoiceDialogProc); }

// Acts on the control named by DialogFocus, so callers set that first. Returns 0 when the dialog
// should close, on Cancel or with a camera connected, and 1 when it should stay open.
int ChoosePort() {
    if (Dialog == nullptr) return 1;
    switch (Dialog->DialogFocus) {
        case kPortCancel:
            StopPollAndDisconnect();
            // Marks the request as cancelled, so that FinishDialog rolls back the storage mode and
            // source flags when the dialog closes.
            PendingRequest = kRequestIdle;
            return 0;
        case kPortOk:
        case kPortList: {
            SetWaitCursor();
            const int position = static_cast<int>(SendMessageA(PortControl(kPortList), CB_GETCURSEL, 0, 0));
            // Turns the list position into the ports to probe, with room for four.
            int16_t ports[4];
            const int count = PortsToTry(position, ports);
            // The dialog stays painted meanwhile, and its Cancel ends the search.
            PortSearchRunning = true;
            PortSearchCancelled = false;
            int16_t found = 0;
            for (int i = 0; i < count && found == 0 && !PortSearchCancelled; ++i) {
                // A port that fails the probe is passed over without a connection attempt.
                if (LinkProbe(ports[i]) != 0) continue;
                // The cancel flag is read again after connecting: a link made just as the user
                // cancelled is closed like a failed one, so found stays 0.
                if (ConnectCamera(ports[i]) == 0 && !PortSearchCancelled) found = ports[i];
                else DisconnectCamera();
            }
            PortSearchRunning = false;
            if (PortSearchCancelled) {
                SetArrowCursor();
                // Calls itself once with the focus on Cancel, so a cancelled search ends through
                // the same steps as a pressed Cancel button.
                Dialog->DialogFocus = kPortCancel;
                return ChoosePort();
            }
            if (found != 0) {
                // Keeps the port that answered, not the list position. If the automatic entry
                // finds a camera on port 2, then 2 is stored and is preselected the next time.
                PortNumber = found;
                WritePortNumber(found);
                return 0;
            }
            SetArrowCursor();
            ShowRequestMessage(OpenChildDialog, IDS_CAMERA_INACCESSIBLE, kError);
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
            // Lets only notification code 0, a button click, through; the list's own notifications
            // carry other codes.
            if (HIWORD(wParam) != 0) return FALSE;
            // ChoosePort reads DialogFocus and not the message, so the clicked button is recorded
            // there first.
            if (reinterpret_cast<HWND>(lParam) == PortControl(kPortOk)) Dialog->DialogFocus = kPortOk;
            else if (reinterpret_cast<HWND>(lParam) == PortControl(kPortCancel)) Dialog->DialogFocus = kPortCancel;
            else return FALSE;
            ClosePortDialogOnChoice(dialog);
            return TRUE;
        case WM_KEYDOWN:
            if (KeysAct() && wParam == VK_TAB) {
                const int16_t focused = FocusedPortControl();
                // A mouse click may have moved the keyboard focus without DialogFocus knowing, so
                // the two are brought together before stepping to the next control.
                if (focused != -1) Dialog->DialogFocus = focused;
                Dialog->DialogFocus = NextDialogTabStop();
                SetFocus(PortControl(Dialog->DialogFocus));
            }
            return FALSE;
        case WM_KEYUP:
            if (KeysAct() && wParam == VK_RETURN) {
                const int16_t focused = FocusedPortControl();
                if (focused != -1) Dialog->DialogFocus = focused;
                ClosePortDialogOnChoice(dialog);
            }
            return FALSE;
        case WM_CLOSE:
            // Closing the window does the same as Cancel: polling and the camera link end before
            // the request is dropped.
            StopPollAndDisconnect();
            CancelDialog(dialog);
            return TRUE;
        case WM_DESTROY: FinishDialog(dialog); return FALSE;
        default:
            // The control colour messages form one numeric range. The dialog's own background is
            // taken out of it, because SharedMessage answers that without setting text colours.
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG)
                return ControlColour(wParam);
            if (SharedMessage(dialog, message, wParam, &result)) return result;
            return FALSE;
    }
}

INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    // Without dialog state only WM_DESTROY is handled, so that the main window still gets its
    // pointers back.
    if (Dialog == nullptr && message != WM_DESTROY) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            BeginDialog(dialog, kFolderWidth, kFolderHeight);
            ModifierKeys = 0;
            SetUpFolderButtons(Dialog);
            for (int i = 0; i < 4; ++i) LoadText(IDS_FOLDER_LINE1 + i, FolderTexts[i], sizeof FolderTexts[i]);
            // The dialog opens on the first gallery whatever was chosen before. If it is
            // cancelled, FinishDialog restores the saved flags.
            Dialog->SourceFlags &= static_cast<uint8_t>(~kFlagsSecondGallery);
            return TRUE;
        case WM_PAINT:
            ValidateRect(dialog, nullptr);
            PaintFolderDialog(dialog);
            return TRUE;
        case WM_ACTIVATE:
            // The posted paint redraws the whole dialog when it becomes active, whether or not
            // Windows has marked any of it as needing a repaint.
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageA(dialog, WM_PAINT, 0, 0);
            return FALSE;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (KeysAct()) FolderKey(dialog, message, wParam, lParam);
            return FALSE;
        case WM_CLOSE: CancelDialog(dialog); return TRUE;
        case WM_DESTROY: FinishDialog(dialog); return FALSE;
        default:
            if (IsMouse(message)) {
                FolderMouse(dialog, message, wParam, lParam);
                return TRUE;
            }
            if (SharedMessage(dialog, message, wParam, &result)) return result;
            return FALSE;
    }
}

INT_PTR CALLBACK SourceChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    if (Dialog == nullptr && message != WM_DESTROY) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            BeginDialog(dialog, kSourceWidth, kSourceHeight);
            ModifierKeys = 0;
            SetUpSourceButtons(Dialog);
            // Has to agree with SetUpSourceButtons, which disables "previous" on the assumption
            // that the first source is shown.
            ShownSourceIndex = 0;
            LoadText(IDS_SOURCE_LINE1, SourceTexts[0], sizeof SourceTexts[0]);
            LoadText(IDS_SOURCE_LINE2, SourceTexts[1], sizeof SourceTexts[1]);
            SourceCounterText(SourceCounter, ShownSourceIndex, Dialog->SourceCount);
            return TRUE;
        case WM_PAINT:
            // Drawing goes through GetDC and not BeginPaint, so the update region has to be
            // emptied here or WM_PAINT would keep coming.
            ValidateRect(dialog, nullptr);
            PaintSourceDialog(dialog);
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageA(dialog, WM_PAINT, 0, 0);
            return FALSE;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (KeysAct()) SourceKey(dialog, message, wParam, lParam);
            return FALSE;
        case WM_CLOSE: CancelDialog(dialog); return TRUE;
        case WM_DESTROY: FinishDialog(dialog); return FALSE;
        default:
            if (IsMouse(message)) {
                SourceMouse(dialog, message, wParam, lParam);
                return TRUE;
            }
            if (SharedMessage(dialog, message, wParam, &result)) return result;
            return FALSE;
    }
}
