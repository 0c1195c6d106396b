// The main window's skinned buttons: enabled states, drawing, and presses by the mouse.
#include "../source/frame_win32.h"
#include "ui_win32.h"

int16_t PressedButton = -1;

namespace {

// Buttons whose enabled state follows the gallery and the running operation.
constexpr int16_t kManagedButtons[] = {kButtonAcquire, kButtonEraseAll, kButtonRotate,   kButtonMark,
                                       kButtonTop,     kButtonPageUp,   kButtonLineUp,   kButtonLineDown,
                                       kButtonPageDown, kButtonBottom,  kButtonPlay,     kButtonStopSound,
                                       kButtonSaveSound};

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

// Commands of the buttons this window runs itself; the others come with their Parts.
void RunButtonCommand(int16_t index) {
    switch (index) {
        case kButtonExit: RunCloseFlow(); break;
        case kButtonHelp: ShowHelp(); break;
        default: break;
    }
}

}  // namespace

void UpdateButtons() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    if (OperationRunning || OpenChildDialog != nullptr || PendingRequest != kRequestIdle ||
        Dialog->CurrentPicture == -1) {
        for (int16_t index : kManagedButtons) Dialog->MainButtons[index].enabled = 0;
    }
    // With a loaded gallery the managed buttons follow its selection (gallery rules).
    for (int16_t index = 0; index < kMainButtonCount; ++index) DrawLook(index, RestingLook(index));
}

void DrawMainButton(int16_t index, bool pressed) {
    if (Dialog == nullptr || index < 0 || index >= kMainButtonCount) return;
    const SkinButton& b = Dialog->MainButtons[index];
    DrawLook(index, pressed && b.enabled ? b.pressed : RestingLook(index));
}

void HandleMainMouse(UINT message, WPARAM keys, LPARAM point) {
    if (Dialog == nullptr) return;
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!(keys & MK_LBUTTON)) break;
            PressedButton = HitTestButton(x, y);
            if (PressedButton != -1) DrawMainButton(PressedButton, true);
            break;
        case WM_MOUSEMOVE:
            if (keys == MK_LBUTTON && PressedButton != -1 && HitTestButton(x, y) != PressedButton) {
                DrawMainButton(PressedButton, false);
                PressedButton = -1;
            }
            break;
        case WM_LBUTTONUP:
            ModifierKeys = static_cast<uint32_t>(keys);
            if (PressedButton != -1 && HitTestButton(x, y) == PressedButton) {
                const int16_t previous = Dialog->FocusedButton;
                Dialog->FocusedButton = PressedButton;
                if (previous >= 0 && previous < kMainButtonCount) DrawMainButton(previous, false);
                DrawMainButton(PressedButton, false);
                RunButtonCommand(PressedButton);
            }
            break;
        default: break;
    }
}
