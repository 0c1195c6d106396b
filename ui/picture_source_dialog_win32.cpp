// DIRSELDLG, the picture source dialog: stepping through the picture sources found on the PC
// and choosing one, skinned.
#include "../camera/files.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "dialogs_win32.h"
#include "ui_win32.h"

namespace {

// Lets the user step through a list of picture sources and copies the chosen path into
// CatalogRoot. The table kPictureSourceDialog binds set-up, painting, keys, mouse and activation
// together, and the dialog procedure hands it to RunSkinnedDialog with each message.
// ModuleUi.ShownPictureSourceIndex is the shared position: set-up zeroes it, stepping moves it,
// and painting and choosing clamp it before they index Dialog->SourceList. Set-up has to run
// before painting, which draws the texts loaded there.
constexpr int kPictureSourceWidth = 306, kPictureSourceHeight = 105;
constexpr UINT kPictureSourceBackground = 1402;
constexpr UINT kSamplesPicture = 1400;
constexpr UINT kDiskPicture = 1401;

char PictureSourceCounter[12] = {};
char PictureSourceTexts[2][64] = {};

// The samples entry is told apart by its index alone, so painting can give it a caption where
// other sources show the start of their path.
bool ShowsSamples() { return ModuleUi.ShownPictureSourceIndex == Dialog->SamplesIndex; }

// Redraws from the background up. The background has to come first, because it would cover
// anything drawn before it.
void PaintPictureSourceDialog(HWND dialog) {
    DrawSkinBitmap(dialog, kPictureSourceBackground, 0, 0, SRCCOPY);
    const bool jp = ModuleUi.JapaneseLayout;
    DrawLabel(dialog, ModuleUi.StatusFont, PictureSourceTexts[0], lstrlenA(PictureSourceTexts[0]), jp ? 20 : 35,
              jp ? 8 : 10);
    DrawLabel(dialog, ModuleUi.StatusFont, PictureSourceTexts[1], lstrlenA(PictureSourceTexts[1]), jp ? 20 : 35,
              jp ? 25 : 28);
    for (int16_t i = kPictureSourceOk; i <= kPictureSourceNext; ++i) DrawButtonLook(dialog, i, RestingLook(i));
    // An index outside the list's storage falls back to entry 0, so the read of SourceList below
    // stays inside the array.
    const int16_t index = ModuleUi.ShownPictureSourceIndex < 0 || ModuleUi.ShownPictureSourceIndex >= kSourceListSize
                              ? 0
                              : ModuleUi.ShownPictureSourceIndex;
    if (ShowsSamples()) {
        char label[16] = {};
        LoadUiText(IDS_CAPTION_SAMPLES, label, 10);  // at most 9 characters
        DrawSkinBitmap(dialog, kSamplesPicture, 228, 8, SRCCOPY);
        DrawLabel(dialog, ModuleUi.StatusFont, label, lstrlenA(label), jp ? 242 : 240, 38);
    } else {
        DrawSkinBitmap(dialog, kDiskPicture, 228, 8, SRCCOPY);
        const char* path = Dialog->SourceList[index];
        // Draws at most two characters of the path: "C:\Pictures" shows as "C:", a one-character
        // path as itself, an empty one as nothing. path[1] is read only after path[0] proved not
        // to be the terminator.
        DrawLabel(dialog, ModuleUi.StatusFont, path, path[0] == '\0' ? 0 : (path[1] == '\0' ? 1 : 2), jp ? 255 : 257,
                  38);
    }
    PictureSourceCounterText(PictureSourceCounter, index, Dialog->SourceCount);
    DrawLabel(dialog, ModuleUi.StatusFont, PictureSourceCounter, lstrlenA(PictureSourceCounter), jp ? 243 : 250, 54);
}

// An index outside 0..SourceCount-1 chooses entry 0. The copy is cut to kCatalogRootSize - 1
// characters and zero-terminated, and it is made before the dialog closes.
void ChooseSource(HWND dialog) {
    const int16_t index =
        ModuleUi.ShownPictureSourceIndex < 0 || ModuleUi.ShownPictureSourceIndex >= Dialog->SourceCount
            ? 0
            : ModuleUi.ShownPictureSourceIndex;
    lstrcpynA(CatalogRoot, Dialog->SourceList[index], kCatalogRootSize);
    CloseWithChoice(dialog);
}

void StepBack(HWND dialog) {
    StepPictureSourceBack(Dialog, &ModuleUi.ShownPictureSourceIndex);
    // Posted, not sent: the repaint runs after the current key or mouse message has been dealt
    // with.
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

void StepForward(HWND dialog) {
    StepPictureSourceForward(Dialog, &ModuleUi.ShownPictureSourceIndex);
    PostMessageA(dialog, WM_PAINT, 0, 0);
}

// A button acts on release, and only if the press began on it and the pointer never left it.
// PressedDialogButton carries that between messages; -1 means no press is pending.
void PictureSourceMouse(HWND dialog, UINT message, WPARAM keys, LPARAM point) {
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
            // Leaving the pressed button drops the press for good: coming back with the mouse
            // still down does not arm it again.
            if (PressedDialogButton != -1 && HitTestDialogButton(x, y) != PressedDialogButton) {
                for (int16_t i = kPictureSourceOk; i <= kPictureSourceNext; ++i)
                    DrawButtonLook(dialog, i, RestingLook(i));
                PressedDialogButton = -1;
            }
            break;
        case WM_LBUTTONUP: {
            const int16_t pressed = PressedDialogButton;
            // Cleared before any action runs, so an action that closes the dialog leaves no press
            // pending.
            PressedDialogButton = -1;
            if (pressed == -1 || HitTestDialogButton(x, y) != pressed) break;
            DrawButtonLook(dialog, pressed, Dialog->DialogButtons[pressed].normal);
            switch (pressed) {
                case kPictureSourceOk: ChooseSource(dialog); break;
                case kPictureSourceCancel: CancelDialog(dialog); break;
                case kPictureSourcePrevious: StepBack(dialog); break;
                case kPictureSourceNext: StepForward(dialog); break;
                default: break;
            }
            break;
        }
        case WM_LBUTTONDBLCLK:
            if (InPictureSourceBox(x, y)) ChooseSource(dialog);
            break;
        default: break;
    }
}

void PictureSourceKey(HWND dialog, UINT message, WPARAM key, LPARAM) {
    if (message != WM_KEYDOWN) return;
    if (key == VK_LEFT) {
        // The arrow keys bypass hit testing, so the enabled state has to be checked here to keep a
        // step from running past a disabled button.
        if (Dialog->DialogButtons[kPictureSourcePrevious].enabled) StepBack(dialog);
    } else if (key == VK_RIGHT) {
        if (Dialog->DialogButtons[kPictureSourceNext].enabled) StepForward(dialog);
    }
}

void SetUpPictureSourceDialog(HWND) {
    ModifierKeys = 0;
    SetUpPictureSourceButtons(Dialog);
    // Each opening starts at the first source; the counter text below is made from this index and
    // so comes after it.
    ModuleUi.ShownPictureSourceIndex = 0;
    LoadUiText(IDS_SOURCE_LINE1, PictureSourceTexts[0], sizeof PictureSourceTexts[0]);
    LoadUiText(IDS_SOURCE_LINE2, PictureSourceTexts[1], sizeof PictureSourceTexts[1]);
    PictureSourceCounterText(PictureSourceCounter, ModuleUi.ShownPictureSourceIndex, Dialog->SourceCount);
}

const SkinnedDialog kPictureSourceDialog = {.role = DialogRole::Request,
                                            .width = kPictureSourceWidth,
                                            .height = kPictureSourceHeight,
                                            .place = DialogPlace::Centred,
                                            .setUp = SetUpPictureSourceDialog,
                                            .paint = PaintPictureSourceDialog,
                                            .key = PictureSourceKey,
                                            .mouse = PictureSourceMouse,
                                            .activate = ChooseSource,
                                            .focusOk = kPictureSourceOk,
                                            .focusCancel = kPictureSourceCancel};

}  // namespace

HWND OpenPictureSourceDialog() { return OpenDialog("DIRSELDLG", PictureSourceDialogProc); }

INT_PTR CALLBACK PictureSourceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunSkinnedDialog(kPictureSourceDialog, dialog, message, wParam, lParam);
}
