// FOLDERDLG: the choice between the two galleries of a source, skinned.
#include <initializer_list>

#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "dialogs_win32.h"
#include "ui_win32.h"

namespace {

constexpr int kFolderWidth = 256, kFolderHeight = 125;
constexpr UINT kFolderBackground = 1165;

// Loaded once by SetUpFolderDialog and read at each paint; a line holds up to 63 characters and
// its terminator.
char FolderTexts[4][64] = {};

void PaintFolderDialog(HWND dialog) {
    DrawSkinBitmap(dialog, kFolderBackground, 0, 0, SRCCOPY);
    const bool jp = ModuleUi.JapaneseLayout;
    const int textX = jp ? 2 : 40;
    DrawLabel(dialog, ModuleUi.LabelFont, FolderTexts[0], lstrlenA(FolderTexts[0]), textX, 5);
    DrawLabel(dialog, ModuleUi.LabelFont, FolderTexts[1], lstrlenA(FolderTexts[1]), textX, 20);
    DrawLabel(dialog, ModuleUi.LabelFont, FolderTexts[2], lstrlenA(FolderTexts[2]), jp ? 0 : 5, 80);
    DrawLabel(dialog, ModuleUi.LabelFont, FolderTexts[3], lstrlenA(FolderTexts[3]), jp ? 85 : 84, 80);
    // SetUpFolderButtons enables both buttons, so the disabled look is not considered. The folder
    // choice is drawn apart, because its look also depends on the chosen gallery.
    for (int16_t i : {kFolderOk, kFolderCancel}) {
        const SkinButton& b = Dialog->DialogButtons[i];
        DrawButtonLook(dialog, i, i == Dialog->DialogFocus ? b.focused : b.normal);
    }
    DrawSkinBitmap(dialog, FolderChoiceLook(Dialog->SourceFlags, Dialog->DialogFocus == kFolderChoice), 10, 40,
                   SRCCOPY);
}

void ChooseFolderHalf(HWND dialog, int x) {
    // Clears the gallery flag before setting it, so the other source flags survive. x is in dialog
    // coordinates: 80 picks the first gallery, 81 the second.
    Dialog->SourceFlags = static_cast<uint8_t>((Dialog->SourceFlags & ~kSourceFlagsSecond) | FolderChoiceAt(x));
    Dialog->DialogFocus = kFolderChoice;
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

void FolderMouse(HWND dialog, UINT message, WPARAM keys, LPARAM point) {
    int x, y;
    PointOf(point, &x, &y);
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!(keys & MK_LBUTTON)) break;
            // Remembers where the press began; OK and Cancel act at the release, and only over the
            // same button.
            PressedDialogButton = HitTestDialogButton(x, y);
            if (PressedDialogButton == kFolderOk || PressedDialogButton == kFolderCancel) {
                Dialog->DialogFocus = PressedDialogButton;
                DrawButtonLook(dialog, PressedDialogButton, Dialog->DialogButtons[PressedDialogButton].pressed);
            } else if (PressedDialogButton == kFolderChoice) {
                // The choice takes effect at the press, without waiting for the release.
                ChooseFolderHalf(dialog, x);
            }
            break;
        case WM_MOUSEMOVE:
            // Sliding off the pressed button drops the press for good: returning with the mouse
            // still held does not restore it. The posted paint brings back the resting look.
            if (PressedDialogButton != -1 && HitTestDialogButton(x, y) != PressedDialogButton) {
                PostMessageA(dialog, WM_PAINT, 0, 0);
                PressedDialogButton = -1;
            }
            break;
        case WM_LBUTTONUP: {
            // The index is copied and cleared first, so the press is over whichever way the
            // release goes.
            const int16_t pressed = PressedDialogButton;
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
            // The first click of the pair has already chosen a half; the double click chooses
            // again at its own point and then confirms like OK.
            if (HitTestDialogButton(x, y) == kFolderChoice) {
                ChooseFolderHalf(dialog, x);
                CloseWithChoice(dialog);
            }
            break;
        default: break;
    }
}

void FolderKey(HWND dialog, UINT message, WPARAM key, LPARAM data) {
    // Tab and Enter do not reach this handler on a key-down, since the table has an activate
    // handler. Left clears the gallery flag, Right sets it, and holding the key changes nothing
    // more.
    const bool repeat = (data & kRepeatBit) != 0;
    if (message == WM_KEYDOWN && (key == VK_LEFT || key == VK_RIGHT) && !repeat) {
        Dialog->SourceFlags = static_cast<uint8_t>((Dialog->SourceFlags & ~kSourceFlagsSecond) |
                                                   (key == VK_RIGHT ? kSourceFlagsSecond : 0));
        Dialog->DialogFocus = kFolderChoice;
        PostMessageA(dialog, WM_PAINT, 0, 0);
    }
}

void SetUpFolderDialog(HWND) {
    ModifierKeys = 0;
    SetUpFolderButtons(Dialog);
    // The four string ids must be consecutive, starting at IDS_FOLDER_LINE1.
    for (int i = 0; i < 4; ++i) LoadUiText(IDS_FOLDER_LINE1 + i, FolderTexts[i], sizeof FolderTexts[i]);
    // The dialog opens on the first gallery and edits SourceFlags directly. A cancel undoes this
    // through FinishDialog, which copies SavedSourceFlags back.
    Dialog->SourceFlags &= static_cast<uint8_t>(~kSourceFlagsSecond);
}

// OK does nothing beyond closing with a choice, since the flags are already changed, so
// CloseWithChoice serves as the activate handler.
const SkinnedDialog kFolderDialog = {.role = DialogRole::Request, .width = kFolderWidth, .height = kFolderHeight, .place = DialogPlace::Centred,
                                  .setUp = SetUpFolderDialog, .paint = PaintFolderDialog, .key = FolderKey, .mouse = FolderMouse,
                                  .activate = CloseWithChoice, .focusOk = kFolderOk, .focusCancel = kFolderCancel};

}  // namespace

HWND OpenFolderDialog() { return OpenDialog("FOLDERDLG", FolderDialogProc); }

INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunSkinnedDialog(kFolderDialog, dialog, message, wParam, lParam);
}
