// The About dialog (VERSIONDLG): the logo's dialog with its skinned OK area and four text lines.
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "about_dialog_win32.h"
#include "ui_win32.h"

namespace {

// Runs the About box as a skinned dialog: AboutDialogProc passes its messages to RunSkinnedDialog
// together with kAboutDialog, which supplies the set-up, paint, key and mouse callbacks. Set-up
// loads the text into AboutLines, and painting draws it from there over the background. OK is a
// bitmap drawn and hit-tested here, so the key and mouse handlers change its look and close the
// dialog themselves.
constexpr int kAboutWidth = 326, kAboutHeight = 178;
constexpr UINT kAboutBackground = 1161;
constexpr UINT kOkNormal = 1301;
constexpr UINT kOkPressed = 1300;
constexpr int kOkLeft = 125, kOkTop = 125, kOkRight = 196, kOkBottom = 148;
constexpr int kLineCount = 4;

char AboutLines[kLineCount][kPathSize] = {};

// The right and bottom edges are outside, so x 125 to 195 and y 125 to 147 count as OK.
bool InOkArea(LPARAM point) {
    int x, y;
    PointOf(point, &x, &y);
    return x >= kOkLeft && x < kOkRight && y >= kOkTop && y < kOkBottom;
}

void DrawOk(HWND dialog, UINT look) { DrawSkinBitmap(dialog, look, kOkLeft, kOkTop, SRCCOPY); }

void PaintAbout(HWND dialog) {
    DrawSkinBitmap(dialog, kAboutBackground, 0, 0, SRCCOPY);
    DrawOk(dialog, kOkNormal);
    const int x = ModuleUi.JapaneseLayout ? 78 : 80;
    // Lines are 15 pixels apart, at y 55, 70, 85 and 100, which keeps them above OK at 125.
    for (int i = 0; i < kLineCount; ++i)
        DrawLabel(dialog, ModuleUi.StatusFont, AboutLines[i], lstrlenA(AboutLines[i]), x, 55 + 15 * i);
}

void SetUpAbout(HWND) {
    for (int i = 0; i < kLineCount; ++i) LoadUiText(IDS_ABOUT_LINE1 + i, AboutLines[i], kPathSize);
}

// Enter pressed shows OK pressed; its release closes the dialog.
void AboutKey(HWND dialog, UINT message, WPARAM key, LPARAM data) {
    if (key != VK_RETURN) return;
    // Auto-repeat while Enter is held is skipped, so one press draws the pressed look once.
    if (message == WM_KEYDOWN && !(data & kRepeatBit)) {
        DrawOk(dialog, kOkPressed);
    } else if (message == WM_KEYUP) {
        DrawOk(dialog, kOkNormal);
        CloseInformationDialog(dialog);
    }
}

// A press inside OK shows it pressed, a move off it releases the look, a release inside closes.
void AboutMouse(HWND dialog, UINT message, WPARAM keys, LPARAM point) {
    switch (message) {
        case WM_LBUTTONDOWN:
            if ((keys & MK_LBUTTON) && InOkArea(point)) DrawOk(dialog, kOkPressed);
            break;
        case WM_MOUSEMOVE:
            // Moving back inside with the button still held does not restore the pressed look, yet
            // a release there still closes.
            if (!InOkArea(point)) DrawOk(dialog, kOkNormal);
            break;
        case WM_LBUTTONUP:
            if (InOkArea(point)) {
                DrawOk(dialog, kOkNormal);
                CloseInformationDialog(dialog);
            }
            break;
        default: break;
    }
}

const SkinnedDialog kAboutDialog = {.role = DialogRole::Information, .width = kAboutWidth, .height = kAboutHeight,
                                    .place = DialogPlace::Centred, .setUp = SetUpAbout, .paint = PaintAbout,
                                    .key = AboutKey, .mouse = AboutMouse};

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunSkinnedDialog(kAboutDialog, dialog, message, wParam, lParam);
}

}  // namespace

void OpenAboutDialog() {
    // The request is dropped without a main window or its state, or while ModuleUi.OpenChildDialog
    // is set.
    if (SourceDialog == nullptr || Dialog == nullptr || ModuleUi.OpenChildDialog != nullptr) return;
    CreateDialogParamA(ModuleInstance, "VERSIONDLG", SourceDialog, AboutDialogProc, 0);
}
