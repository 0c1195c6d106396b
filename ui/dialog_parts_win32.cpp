// The parts the source's dialogs share, and the procedure of the skinned ones.
#include "dialog_parts_win32.h"

#include "../camera/files.h"
#include "../source/frame_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

// The dialogs share this one index, so FinishDialog sets it back to -1 to keep a press from
// outliving its dialog.
int16_t PressedDialogButton = -1;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Null means not made yet or already deleted; GreyBrush fills it again on demand.
HBRUSH Brush = nullptr;

bool IsMouse(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP ||
           message == WM_LBUTTONDBLCLK;
}

}  // namespace

void SetWaitCursor() { SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514))); }   // IDC_WAIT
void SetArrowCursor() { SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); }  // IDC_ARROW

HBRUSH GreyBrush() {
    // Callers share the cached handle and must not delete it themselves; only DeleteGreyBrush
    // does.
    if (Brush == nullptr) Brush = CreateSolidBrush(RGB(192, 192, 192));
    return Brush;
}

void DeleteGreyBrush() {
    if (Brush != nullptr) DeleteObject(Brush);
    Brush = nullptr;
}

// Disabling the main window makes a modeless dialog behave like a modal one. Whoever closes the
// dialog must enable that window again, as CloseWithChoice and CloseInformationDialog do.
void BeginDialog(HWND dialog, int width, int height) {
    ModuleUi.OpenChildDialog = dialog;
    ActiveSourceDialog = dialog;
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, FALSE);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    // A zero keeps the window's measured size. SWP_NOSIZE below depends on width alone, so width
    // and height should be both zero or both set.
    const int w = width != 0 ? width : rect.right - rect.left;
    const int h = height != 0 ? height : rect.bottom - rect.top;
    // On a 1024 pixel wide screen, a dialog 256 wide opens at x = (1024 - 256) / 2 = 384.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(dialog, HWND_NOTOPMOST, x, y, w, h, SWP_NOACTIVATE | (width != 0 ? 0 : SWP_NOSIZE));
}

void LeaveDialog(HWND dialog) {
    ActiveSourceDialog = SourceDialog;
    // The slot is cleared only while it still names this dialog, so another dialog registered
    // there keeps its entry.
    if (ModuleUi.OpenChildDialog == dialog) ModuleUi.OpenChildDialog = nullptr;
}

void FinishDialog(HWND dialog) {
    // An idle request here means a cancel: CancelDialog sets it before destroying the window.
    // After a choice the request is still pending, and the new storage mode and flags must stay.
    if (ModuleUi.PendingRequest == kRequestIdle) {
        StorageMode = ModuleUi.SavedStorageMode;
        if (Dialog != nullptr) Dialog->SourceFlags = Dialog->SavedSourceFlags;
    }
    LeaveDialog(dialog);
    ModuleUi.PollState = kPollIdle;
    PressedDialogButton = -1;
}

void CloseWithChoice(HWND dialog) {
    // The main window is enabled before the dialog goes; with its owner still disabled, Windows
    // would activate some other window instead.
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, TRUE);
    DestroyWindow(dialog);
    // Posted rather than sent, so the main window handles it only after the dialog's WM_DESTROY
    // work is complete.
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, WM_PAINT, 0, 0);
}

void CancelDialog(HWND dialog) {
    // This must come before the close: DestroyWindow sends WM_DESTROY at once, and FinishDialog
    // then reads the request to decide whether to restore.
    ModuleUi.PendingRequest = kRequestIdle;
    CloseInformationDialog(dialog);
}

void CloseInformationDialog(HWND dialog) {
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, TRUE);
    DestroyWindow(dialog);
}

bool SharedMessage(HWND dialog, UINT message, WPARAM wParam, INT_PTR* result) {
    switch (message) {
        // The system does not delete a brush returned for this message, so the shared one can be
        // handed out each time.
        case WM_CTLCOLORDLG: *result = reinterpret_cast<INT_PTR>(GreyBrush()); return true;
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            *result = DialogPaletteMessage(dialog, message, wParam);
            return true;
        default: return false;
    }
}

void LoadUiText(UINT id, char* text, int size) {
    // Ends the text first, so a failed load leaves an empty string; size must be at least 1.
    text[0] = '\0';
    LoadStringA(ModuleInstance, id, text, size);
}

HWND OpenDialog(const char* name, DLGPROC procedure) {
    if (SourceDialog == nullptr || Dialog == nullptr) return nullptr;
    // WM_INITDIALOG runs inside this call, so the dialog's set-up has already used Dialog before
    // the handle comes back.
    return CreateDialogParamA(ModuleInstance, name, SourceDialog, procedure, 0);
}

void DrawLabel(HWND dialog, HFONT font, const char* text, int length, int x, int y) {
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return;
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

uint32_t RestingLook(int16_t index) {
    const SkinButton& b = Dialog->DialogButtons[index];
    // Disabled wins over focus, so a button that holds the focus while disabled still looks
    // disabled.
    if (!b.enabled) return b.disabled;
    return index == Dialog->DialogFocus ? b.focused : b.normal;
}

// The casts to short keep the sign: a coordinate word of 0xFFFF must read as -1, not 65535.
void PointOf(LPARAM lParam, int* x, int* y) {
    *x = static_cast<short>(LOWORD(lParam));
    *y = static_cast<short>(HIWORD(lParam));
}

namespace {

void PlaceDialog(const SkinnedDialog& table, HWND dialog) {
    if (table.place == DialogPlace::Centred) {
        BeginDialog(dialog, table.width, table.height);
        return;
    }
    ModuleUi.OpenChildDialog = dialog;
    ActiveSourceDialog = dialog;
    RECT owner{};
    if (SourceDialog != nullptr) GetWindowRect(SourceDialog, &owner);
    // The offsets count from the main window's screen corner: left 100 with offsetX 20 opens at
    // 120. Without a main window they count from 0, 0.
    SetWindowPos(dialog, HWND_NOTOPMOST, owner.left + table.offsetX, owner.top + table.offsetY, table.width,
                 table.height, SWP_NOACTIVATE);
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, FALSE);
}

// Tab and Enter of a dialog with an activate handler; true when the key was one of them.
bool ActivationKey(const SkinnedDialog& table, HWND dialog, UINT message, WPARAM key, LPARAM data) {
    if (message == WM_KEYDOWN && key == VK_TAB) {
        Dialog->DialogFocus = NextDialogTabStop();
        PostMessageA(dialog, WM_PAINT, 0, 0);
        return true;
    }
    if (key != VK_RETURN) return false;
    if (message == WM_KEYDOWN) {
        // Bit 30 is set when the key was already down. Repeats are swallowed here, so holding
        // Enter draws one press and table.key does not see them.
        if (data & kRepeatBit) return true;
        // Any focus other than Cancel moves to OK, so Enter confirms even from a control that is
        // not a button.
        if (Dialog->DialogFocus != table.focusCancel) Dialog->DialogFocus = table.focusOk;
        DrawButtonLook(dialog, Dialog->DialogFocus, Dialog->DialogButtons[Dialog->DialogFocus].pressed);
        return true;
    }
    if (message != WM_KEYUP) return false;
    if (Dialog->DialogFocus == table.focusCancel) CancelDialog(dialog);
    else table.activate(dialog);
    return true;
}

// A key that acts on the dialog: Tab and Enter of one with an activate handler, else its own.
void DialogKey(const SkinnedDialog& table, HWND dialog, UINT message, WPARAM key, LPARAM data) {
    if (table.activate == nullptr || !ActivationKey(table, dialog, message, key, data))
        table.key(dialog, message, key, data);
}

}  // namespace

INT_PTR RunSkinnedDialog(const SkinnedDialog& table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = FALSE;
    // The handlers use Dialog without testing it. WM_DESTROY still passes, because the dialog must
    // be unregistered even after the state has gone.
    if (Dialog == nullptr && message != WM_DESTROY) return FALSE;
    // WM_DESTROY is kept from the own handler, so that handler cannot swallow the clean-up below.
    if (table.own != nullptr && message != WM_DESTROY && table.own(dialog, message, wParam, lParam, &result))
        return result;
    const bool request = table.role == DialogRole::Request;
    switch (message) {
        case WM_INITDIALOG:
            PlaceDialog(table, dialog);
            table.setUp(dialog);
            return table.ownFocus ? FALSE : TRUE;
        case WM_PAINT:
            // Painting goes through GetDC, not BeginPaint, so the window must be validated here or
            // Windows would keep sending WM_PAINT. Handlers also post WM_PAINT themselves to get a
            // full redraw without invalidating anything.
            ValidateRect(dialog, nullptr);
            table.paint(dialog);
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageA(dialog, WM_PAINT, 0, 0);
            return FALSE;
        case WM_KEYDOWN:
            if (KeyRoutedFirstPress()) DialogKey(table, dialog, message, wParam, lParam);
            return FALSE;
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
            // Releases and mnemonics may open help or a message box: they run from the loop.
            if (KeyRoutedFirstPress()) DeferRoutedKey(dialog, message, wParam, lParam);
            return FALSE;
        case kMsgDeferredKey:
            // A deferred key that arrives while the source is busy is dropped, not queued again.
            if (!SourceBusy) {
                const RoutedKey key = DeferredKeyOf(wParam, lParam);
                DialogKey(table, dialog, key.message, key.key, key.data);
            }
            return TRUE;
        case WM_CLOSE:
            if (request) CancelDialog(dialog);
            else CloseInformationDialog(dialog);
            return TRUE;
        case WM_DESTROY:
            if (table.end != nullptr) table.end(dialog);
            // FinishDialog calls LeaveDialog itself, so each role unregisters the dialog exactly
            // once.
            if (request) FinishDialog(dialog);
            else LeaveDialog(dialog);
            return FALSE;
        default:
            if (IsMouse(message)) {
                table.mouse(dialog, message, wParam, lParam);
                return TRUE;
            }
            if (SharedMessage(dialog, message, wParam, &result)) return result;
            return FALSE;
    }
}
