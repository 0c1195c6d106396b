// The About dialog (VERSIONDLG): the logo's dialog with its skinned OK area and four text lines.
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "pending_commands.h"
#include "ui_win32.h"

namespace {

constexpr int kAboutWidth = 326, kAboutHeight = 178;
constexpr UINT kAboutBackground = 1161;
constexpr UINT kOkNormal = 1301;
constexpr UINT kOkPressed = 1300;
constexpr int kOkLeft = 125, kOkTop = 125, kOkRight = 196, kOkBottom = 148;
constexpr LPARAM kRepeatBit = 1 << 30;
constexpr int kLineCount = 4;

char AboutLines[kLineCount][kUiPathSize] = {};
HBRUSH AboutBrush = nullptr;

bool InOkArea(LPARAM point) {
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    return x >= kOkLeft && x < kOkRight && y >= kOkTop && y < kOkBottom;
}

void DrawOk(HWND dialog, UINT look) { DrawSkinBitmap(dialog, look, kOkLeft, kOkTop, SRCCOPY); }

void CloseAbout(HWND dialog) {
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, TRUE);
    DestroyWindow(dialog);
}

void PaintAbout(HWND dialog) {
    ValidateRect(dialog, nullptr);
    DrawSkinBitmap(dialog, kAboutBackground, 0, 0, SRCCOPY);
    DrawOk(dialog, kOkNormal);
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return;
    HGDIOBJ old = StatusFont != nullptr ? SelectObject(dc, StatusFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const int x = JapaneseLayout ? 78 : 80;
    for (int i = 0; i < kLineCount; ++i) TextOutA(dc, x, 55 + 15 * i, AboutLines[i], lstrlenA(AboutLines[i]));
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

void BeginAbout(HWND dialog) {
    OpenChildDialog = dialog;
    ActiveSourceDialog = dialog;
    if (SourceDialog != nullptr) EnableWindow(SourceDialog, FALSE);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kAboutWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kAboutHeight) / 2;
    SetWindowPos(dialog, HWND_NOTOPMOST, x, y, kAboutWidth, kAboutHeight, SWP_NOACTIVATE);
    for (int i = 0; i < kLineCount; ++i) {
        AboutLines[i][0] = '\0';
        LoadStringA(ModuleInstance, IDS_ABOUT_LINE1 + i, AboutLines[i], kUiPathSize);
    }
}

bool EnterRouted(WPARAM key) { return key == VK_RETURN && KeyRouteFlags == 3; }

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: BeginAbout(dialog); return TRUE;
        case WM_PAINT: PaintAbout(dialog); return TRUE;
        case WM_LBUTTONDOWN:
            if ((wParam & MK_LBUTTON) && InOkArea(lParam)) DrawOk(dialog, kOkPressed);
            return TRUE;
        case WM_MOUSEMOVE:
            if (!InOkArea(lParam)) DrawOk(dialog, kOkNormal);
            return TRUE;
        case WM_LBUTTONUP:
            if (InOkArea(lParam)) {
                DrawOk(dialog, kOkNormal);
                CloseAbout(dialog);
            }
            return TRUE;
        case WM_KEYDOWN:
            if (EnterRouted(wParam) && !(lParam & kRepeatBit)) DrawOk(dialog, kOkPressed);
            return FALSE;
        case WM_KEYUP:
            if (EnterRouted(wParam)) {
                DrawOk(dialog, kOkNormal);
                CloseAbout(dialog);
            }
            return FALSE;
        case WM_CLOSE: CloseAbout(dialog); return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageA(dialog, WM_PAINT, 0, 0);
            return FALSE;
        case WM_DESTROY:
            ActiveSourceDialog = SourceDialog;
            if (OpenChildDialog == dialog) OpenChildDialog = nullptr;
            return FALSE;
        case WM_CTLCOLORDLG:
            if (AboutBrush == nullptr) AboutBrush = CreateSolidBrush(RGB(192, 192, 192));
            return reinterpret_cast<INT_PTR>(AboutBrush);
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            if (HandlePaletteMessage(dialog, message, wParam, false)) {
                SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

void OpenAboutDialog() {
    if (SourceDialog == nullptr || Dialog == nullptr || OpenChildDialog != nullptr) return;
    CreateDialogParamA(ModuleInstance, "VERSIONDLG", SourceDialog, AboutDialogProc, 0);
}
