// DIRSELDLG: stepping through the sources found on the PC and choosing one, skinned.
#include "../camera/files.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "dialogs_win32.h"
#include "ui_win32.h"

namespace {

// Runs a small skinned dialog that shows one picture source at a time and lets the user step
// through the list and accept one. The table at the end hands its set-up, paint, key and mouse
// handlers to RunSkinnedDialog, which the dialog procedure forwards every message to. The handlers
// share MainWindow.ShownSourceIndex: set-up resets it to 0, stepping changes it and posts a
// repaint, and painting reads it. Accepting copies the shown entry's path to CatalogRoot and
// closes the dialog.
constexpr int kSourceWidth = 306, kSourceHeight = 105;
constexpr UINT kSourceBackground = 1402;
constexpr UINT kSamplesPicture = 1400;
constexpr UINT kDiskPicture = 1401;

// Rewritten on each paint from the shown index, so stepping needs only a repaint to update it.
char SourceCounter[12] = {};
char SourceTexts[2][64] = {};

// Compares the index as it stands, before any clamping; a SamplesIndex of -1 matches no valid
// index.
bool ShowsSamples() { return MainWindow.ShownSourceIndex == Dialog->SamplesIndex; }

// Draws from back to front: the background covers the whole dialog, so the labels, buttons and
// source picture have to follow it.
void PaintSourceDialog(HWND dialog) {
    DrawSkinBitmap(dialog, kSourceBackground, 0, 0, SRCCOPY);
    const bool jp = MainWindow.JapaneseLayout;
    DrawLabel(dialog, MainWindow.StatusFont, SourceTexts[0], lstrlenA(SourceTexts[0]), jp ? 20 : 35, jp ? 8 : 10);
    DrawLabel(dialog, MainWindow.StatusFont, SourceTexts[1], lstrlenA(SourceTexts[1]), jp ? 20 : 35, jp ? 25 : 28);
    for (int16_t i = kSourceOk; i <= kSourceNext; ++i) DrawButtonLook(dialog, i, RestingLook(i));
    // Keeps the SourceList read below inside the array: an index outside 0..kSourceListSize - 1
    // shows entry 0.
    const int16_t index = MainWindow.ShownSourceIndex < 0 || MainWindow.ShownSourceIndex >= kSourceListSize
                              ? 0
                              : MainWindow.ShownSourceIndex;
    if (ShowsSamples()) {
        char label[16] = {};
        LoadUiText(IDS_CAPTION_SAMPLES, label, 10);  // at most 9 characters
        DrawSkinBitmap(dialog, kSamplesPicture, 228, 8, SRCCOPY);
        DrawLabel(dialog, MainWindow.StatusFont, label, lstrlenA(label), jp ? 242 : 240, 38);
    } else {
        DrawSkinBitmap(dialog, kDiskPicture, 228, 8, SRCCOPY);
        const char* path = Dialog->SourceList[index];
        // Draws at most the first two characters, so "D:\PHOTOS" appears as "D:". The nested test
        // stops at the terminator of a shorter path.
        DrawLabel(dialog, MainWindow.StatusFont, path, path[0] == '\0' ? 0 : (path[1] == '\0' ? 1 : 2), jp ? 255 : 257,
                  38);
    }
    SourceCounterText(SourceCounter, index, Dialog->SourceCount);
    DrawLabel(dialog, MainWindow.StatusFont, SourceCounter, lstrlenA(SourceCounter), jp ? 243 : 250, 54);
}

void ChooseSource(HWND dialog) {
    // Bounded by SourceCount, not by the array size as in painting: with 3 sources, an index of 3
    // falls back to entry 0.
    const int16_t index = MainWindow.ShownSourceIndex < 0 || MainWindow.ShownSourceIndex >= Dialog->SourceCount
                              ? 0
                              : MainWindow.ShownSourceIndex;
    // Copies at most kCatalogRootSize - 1 characters and always terminates; a longer path is cut.
    lstrcpynA(CatalogRoot, Dialog->SourceList[index], kCatalogRootSize);
    CloseWithChoice(dialog);
}

void StepBack(HWND dialog) {
    StepSourceBack(Dialog, &MainWindow.ShownSourceIndex);
    // Posted, not sent, so the repaint runs after the current mouse or key handler has returned.
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

void StepForward(HWND dialog) {
    StepSourceForward(Dialog, &MainWindow.ShownSourceIndex);
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

// A button acts only when pressed and released on itself. PressedDialogButton holds the armed
// button between the messages, -1 when there is none.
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
            // Sliding off the button disarms it for good: coming back with the mouse still held
            // does not arm it again.
            if (PressedDialogButton != -1 && HitTestDialogButton(x, y) != PressedDialogButton) {
                for (int16_t i = kSourceOk; i <= kSourceNext; ++i) DrawButtonLook(dialog, i, RestingLook(i));
                PressedDialogButton = -1;
            }
            break;
        case WM_LBUTTONUP: {
            const int16_t pressed = PressedDialogButton;
            // Cleared before any exit below, so a release elsewhere leaves no button armed.
            PressedDialogButton = -1;
            if (pressed == -1 || HitTestDialogButton(x, y) != pressed) break;
            // The released look comes before the command, since OK and Cancel end the dialog.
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
            if (InSourcePicture(x, y)) ChooseSource(dialog);
            break;
        default: break;
    }
}

void SourceKey(HWND dialog, UINT message, WPARAM key, LPARAM) {
    if (message != WM_KEYDOWN) return;
    if (key == VK_LEFT) {
        // Arrow keys bypass the mouse hit test, so the button's enabled flag is checked here
        // before stepping.
        if (Dialog->DialogButtons[kSourcePrevious].enabled) StepBack(dialog);
    } else if (key == VK_RIGHT) {
        if (Dialog->DialogButtons[kSourceNext].enabled) StepForward(dialog);
    }
}

// Starts each opening at the first source and loads both text lines once, for every later paint to
// reuse.
void SetUpSourceDialog(HWND) {
    ModifierKeys = 0;
    SetUpSourceButtons(Dialog);
    MainWindow.ShownSourceIndex = 0;
    LoadUiText(IDS_SOURCE_LINE1, SourceTexts[0], sizeof SourceTexts[0]);
    LoadUiText(IDS_SOURCE_LINE2, SourceTexts[1], sizeof SourceTexts[1]);
    SourceCounterText(SourceCounter, MainWindow.ShownSourceIndex, Dialog->SourceCount);
}

const SkinnedDialog kSourceDialog = {.role = DialogRole::Request, .width = kSourceWidth, .height = kSourceHeight, .place = DialogPlace::Centred,
                                  .setUp = SetUpSourceDialog, .paint = PaintSourceDialog, .key = SourceKey, .mouse = SourceMouse,
                                  .activate = ChooseSource, .focusOk = kSourceOk, .focusCancel = kSourceCancel};

}  // namespace

HWND OpenSourceChoiceDialog() { return OpenDialog("DIRSELDLG", SourceChoiceDialogProc); }

INT_PTR CALLBACK SourceChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunSkinnedDialog(kSourceDialog, dialog, message, wParam, lParam);
}
