// The main window's skinned buttons: enabled states, looks, the keyboard focus, Tab, and
// presses by the mouse.
#include <utility>

#include "../camera/files.h"
#include "acquire_win32.h"
#include "../source/frame_win32.h"
#include "buttons.h"
#include "sound.h"
#include "gallery_view.h"
#include "../source/companion.h"
#include "sound_win32.h"
#include "ui_win32.h"

namespace {

// Keeps the skinned buttons on screen in step with the dialog state and turns mouse messages into
// presses. UpdateButtons recomputes the enabled flags and redraws the whole set, while
// SetButtonFocus and DrawButton repaint just the buttons that a focus change or press affects. A
// mouse press is remembered in ModuleUi.PressedButton when the button goes down, and its command
// runs only if the release lands on the same button. FocusedButton links the two, since
// RunFocusedCommand acts on whichever button has the focus.
bool ValidButton(int16_t index) { return index >= 0 && index < kMainButtonCount; }

void DrawLook(int16_t index, uint32_t look) {
    const SkinButton& b = Dialog->MainButtons[index];
    DrawSkinBitmap(SourceDialog, look, b.left, b.top, SRCCOPY);
}

// The look of a button at rest: disabled, focused or normal.
uint32_t RestingLook(int16_t index) {
    const SkinButton& b = Dialog->MainButtons[index];
    if (!b.enabled) return b.disabled;
    return index == Dialog->FocusedButton ? b.focused : b.normal;
}

// The size of a sound file through the file operations; 0 when it cannot be opened.
uint32_t SoundFileSize(const char* path) {
    FileHandle file = 0;
    if (FileOpen(path, FILE_MODE_READ, &file) != 0 || file < 0) return 0;
    uint32_t size = 0;
    if (FileSize(file, &size) != 0) size = 0;
    FileClose(file);
    return size;
}

bool OnButton(int16_t index, int x, int y) { return HitTestButtons(Dialog->MainButtons, index, index, x, y) == index; }

}  // namespace

void UpdateButtons() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    const bool blocked =
        ModuleUi.OperationRunning || ModuleUi.OpenChildDialog != nullptr || ModuleUi.PendingRequest != kRequestIdle;
    ApplyButtonRules(Dialog, ButtonConditions{blocked, SoundTimer != 0, CompanionAttached != 0});
    // The sound memo list is left untouched while blocked, so it is not swapped under a running
    // operation or request.
    if (!blocked && Dialog->CurrentPicture != -1) {
        if (KeepSoundMemoInStep(*Dialog, &SoundMemo, FreeSoundMemo, SoundFileSize)) DrawSoundLength();
    }
    // Must follow ApplyButtonRules, because RestingLook reads the enabled flags and the Mark
    // bitmaps it has just set.
    for (int16_t index = 0; index < kMainButtonCount; ++index) DrawLook(index, RestingLook(index));
}

void SetButtonFocus(int16_t index) {
    if (Dialog == nullptr || index < 0 || index > kFocusGallery) return;
    const int16_t previous = Dialog->FocusedButton;
    // Stored before the old button is redrawn; otherwise RestingLook would still see that button
    // as focused.
    Dialog->FocusedButton = index;
    if (ValidButton(previous) && previous != index) DrawLook(previous, RestingLook(previous));
    if (index != kFocusGallery) DrawLook(index, Dialog->MainButtons[index].focused);
    if (Dialog->CurrentPicture != -1) DrawCell(Dialog->CurrentPicture);
}

void DrawButton(int16_t index, int pressed) {
    if (Dialog == nullptr || !ValidButton(index)) return;
    if (index == Dialog->FocusedButton || pressed) SetButtonFocus(index);
    // SetButtonFocus has already drawn the focused look, so nothing is left to do. A pressed
    // button goes on, and its pressed look is painted over the focused one.
    if (index == Dialog->FocusedButton && !pressed) return;
    const SkinButton& b = Dialog->MainButtons[index];
    DrawLook(index, !b.enabled ? b.disabled : pressed ? b.pressed : b.normal);
}

void NextTabStop() {
    if (Dialog == nullptr) return;
    SetButtonFocus(NextTabStopOf(*Dialog, (ModifierKeys & kModifierShift) != 0));
}

// Only swaps the bitmap numbers for the source pair; the new looks appear at the next redraw, such
// as the one in UpdateButtons.
void SetPictureSourceLooks(bool diskSource) {
    if (Dialog == nullptr) return;
    struct Looks {
        uint32_t normal, pressed, focused;
    };
    const Looks camera = diskSource ? Looks{1265, 1264, 1266} : Looks{1268, 1267, 1269};
    const Looks pc = diskSource ? Looks{1274, 1273, 1275} : Looks{1271, 1270, 1272};
    for (auto [index, looks] : {std::pair{kButtonCamera, camera}, std::pair{kButtonPC, pc}}) {
        SkinButton& b = Dialog->MainButtons[index];
        b.normal = b.disabled = looks.normal;
        b.pressed = looks.pressed;
        b.focused = looks.focused;
    }
}

void HandleMainMouse(UINT message, WPARAM keys, LPARAM point) {
    if (Dialog == nullptr) return;
    // The cast to short keeps the sign: a low word of 0xFFFE becomes -2, not 65534, for a pointer
    // left of the client area.
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    switch (message) {
        case WM_LBUTTONDOWN: {
            if (!(keys & MK_LBUTTON)) break;
            const int16_t cell = HitTestCell(x, y);
            if (cell != -1) {
                ModifierKeys = static_cast<uint32_t>(keys);
                SelectPicture(1, cell);
                // Dialog is tested again after each call, since the window may be gone by the time
                // it returns.
                if (Dialog == nullptr) return;
                ScrollToRow(0, Dialog->TopRow);
                if (Dialog == nullptr) return;
            }
            // A click away from the buttons stores -1 here, so the release that follows runs no
            // command.
            ModuleUi.PressedButton = HitTestButton(x, y);
            if (ModuleUi.PressedButton != -1) DrawButton(ModuleUi.PressedButton, 1);
            break;
        }
        case WM_MOUSEMOVE: {
            const bool onLogo = OnButton(kButtonAbout, x, y);
            if (onLogo && Dialog->LogoAtRest) {
                // The logo's pointer-over look is its pressed bitmap.
                DrawLook(kButtonAbout, Dialog->MainButtons[kButtonAbout].pressed);
                Dialog->LogoAtRest = 0;
            } else if (!onLogo && !Dialog->LogoAtRest) {
                DrawButton(kButtonAbout, 0);
                Dialog->LogoAtRest = 1;
            }
            // Dragging off the button drops the press for good: moving back with the mouse button
            // still down does not restore it.
            if (keys == MK_LBUTTON && ModuleUi.PressedButton != -1 && HitTestButton(x, y) != ModuleUi.PressedButton) {
                DrawButton(ModuleUi.PressedButton, 0);
                ModuleUi.PressedButton = -1;
            }
            break;
        }
        case WM_LBUTTONUP:
            ModifierKeys = static_cast<uint32_t>(keys);
            if (ModuleUi.PressedButton != -1 && HitTestButton(x, y) == ModuleUi.PressedButton) {
                Dialog->FocusedButton = ModuleUi.PressedButton;
                RunFocusedCommand();
            }
            break;
        case WM_LBUTTONDBLCLK:
            // The first click of the pair has already selected the cell through WM_LBUTTONDOWN, so
            // this only has to start the acquisition.
            if (HitTestCell(x, y) != -1 && Dialog->MainButtons[kButtonAcquire].enabled) StartAcquisition();
            break;
        default: break;
    }
}
