// The main window's commands by button, its keys and its Alt mnemonics.
#include <cctype>

#include "acquire_win32.h"
#include "../source/frame_win32.h"
#include "sound.h"
#include "gallery_view.h"
#include "about_dialog_win32.h"
#include "delete_win32.h"
#include "sound_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

namespace {

// Turns button presses, keys and Alt letters into the main window's commands. RunFocusedCommand is
// the common route for the mouse and Enter: it picks the command from FocusedButton, so the caller
// must set the focus first, and most commands end in UpdateButtons to refresh flags and looks. Alt
// letters go through RunMnemonic, which checks the enabled flag where needed, moves the focus and
// calls the command directly. Several commands may close the dialog, which is why Dialog is tested
// again after them.
constexpr LPARAM kRepeatBit = 1 << 30;

// Rotate: the current picture turns a quarter clockwise; its cell is redrawn.
void RotateCurrentPicture() {
    const int16_t current = Dialog->CurrentPicture;
    if (current < 0 || current >= Dialog->PictureCount) return;
    PictureRecord& picture = Dialog->Pictures[current];
    // Counts quarter turns and wraps after a full circle: 3 becomes (3 + 1) % 4 = 0.
    picture.rotation = static_cast<uint8_t>((picture.rotation + 1) % 4);
    DrawCell(current);
}

// Mark: marks the selected pictures of the span for deletion, or unmarks them with the Cancel look.
void ToggleDeletionMarks() {
    // The look on screen decides the action: with Cancel showing, the selected pictures get 0,
    // otherwise 1. UpdateButtons then works out the look afresh from the marks, unless the dialog
    // is blocked, when the value stored below stands.
    const uint32_t mark = Dialog->MarkCancelLook ? 0 : 1;
    Dialog->MarkCancelLook = mark;
    int first = Dialog->SelFirst < 0 ? 0 : Dialog->SelFirst;
    int end = Dialog->SelEnd > Dialog->PictureCount ? Dialog->PictureCount : Dialog->SelEnd;
    for (int i = first; i < end; ++i)
        if (Dialog->Pictures[i].selected) Dialog->Pictures[i].markedForDeletion = static_cast<int32_t>(mark);
    UpdateButtons();
    DrawVisibleCells();
    UpdateButtons();
}

// Top, Page Up, Line Up, Line Down, Page Down and Bottom.
void MoveByButton(int16_t button) {
    // The target is worked out before SelectPicture changes the current picture, and the scroll
    // step after it, from the new state.
    const GalleryMove move = ButtonMove(*Dialog, button);
    SelectPicture(0, move.index);
    if (Dialog == nullptr) return;
    const ScrollStep step = ScrollAfterMove(*Dialog, move.scroll);
    ScrollToRow(step.scroll, step.row);
}

// The virtual-key code of mnemonic letter `i` of ModuleUi.MnemonicKeys, 0 when it has none.
WPARAM MnemonicKey(int i) {
    // Checks each character up to `i`, so a short string is never read past its end: with two
    // letters and i = 3, the zero at j = 2 returns 0.
    for (int j = 0; j <= i; ++j)
        if (ModuleUi.MnemonicKeys[j] == '\0') return 0;
    return static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(ModuleUi.MnemonicKeys[i])));
}

bool Enabled(int16_t button) { return Dialog->MainButtons[button].enabled != 0; }

// The letters are compared in order and the first match wins. If two entries held the same letter,
// the later one would never be reached, even with the first one's button disabled.
void RunMnemonic(WPARAM key) {
    if (key == MnemonicKey(0)) {  // A
        if (!Enabled(kButtonAcquire)) return;
        SetButtonFocus(kButtonAcquire);
        StartAcquisition();
    } else if (key == MnemonicKey(1)) {  // E
        if (!Enabled(kButtonEraseAll)) return;
        SetButtonFocus(kButtonEraseAll);
        EraseAllPictures();
    } else if (key == MnemonicKey(2)) {  // M
        // Only moves the focus to the active button of the source pair; no request is started.
        if (Dialog->SourcePairFocus == 1 && Enabled(kButtonPC)) SetButtonFocus(kButtonPC);
        else if (Dialog->SourcePairFocus == 0 && Enabled(kButtonCamera)) SetButtonFocus(kButtonCamera);
    } else if (key == MnemonicKey(3)) {  // S
        if (!Enabled(kButtonSaveSound)) return;
        SetButtonFocus(kButtonSaveSound);
        SaveSoundMemo();
    } else if (key == MnemonicKey(4)) {  // X
        SetButtonFocus(kButtonExit);
        RunCloseFlow();
    }
}

}  // namespace

void RunFocusedCommand() {
    if (Dialog == nullptr) return;
    const int16_t button = Dialog->FocusedButton;
    switch (button) {
        case kButtonAcquire: StartAcquisition(); break;
        case kButtonEraseAll: EraseAllPictures(); break;
        // Returns at once, without the button refresh that the other commands share, because the
        // close flow may have ended the dialog.
        case kButtonExit: RunCloseFlow(); return;
        case kButtonRotate: RotateCurrentPicture(); break;
        case kButtonMark: ToggleDeletionMarks(); break;
        case kButtonTop:
        case kButtonPageUp:
        case kButtonLineUp:
        case kButtonLineDown:
        case kButtonPageDown:
        case kButtonBottom: MoveByButton(button); break;
        case kButtonHelp: ShowHelp(); break;
        case kButtonPlay: PlaySoundMemo(); break;
        case kButtonStopSound:
            StopSoundMemo();
            // Stop is disabled once no sound plays, so the focus moves to Play before the refresh
            // below.
            if (Dialog != nullptr) Dialog->FocusedButton = kButtonPlay;
            break;
        case kButtonSaveSound: SaveSoundMemo(); break;
        case kButtonAbout:
            PurgeInput();
            OpenAboutDialog();
            break;
        case kButtonCameraInfo:
        case kButtonCamera:
        case kButtonPC: StartRequest(button); break;
        case kFocusGallery: StartAcquisition(); break;
        default: break;
    }
    UpdateButtons();
}

void HandleMainKey(UINT message, WPARAM key, LPARAM data) {
    if (Dialog == nullptr) return;
    // Bit 30 of a key message's data is set when the key was already down, which marks
    // auto-repeat.
    const bool repeat = (data & kRepeatBit) != 0;
    if (message == WM_KEYDOWN) {
        switch (key) {
            case VK_TAB: NextTabStop(); break;
            case VK_RETURN:
                // Enter shows the press on the way down and runs the command on release, like the
                // mouse. Repeats are skipped so that a held key does not redraw the button.
                if (Dialog->FocusedButton != kFocusGallery && !repeat) DrawButton(Dialog->FocusedButton, 1);
                break;
            case VK_PRIOR:
            case VK_NEXT:
            case VK_END:
            case VK_HOME:
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: HandleGalleryKey(key); break;
            default: break;
        }
    } else if (message == WM_KEYUP) {
        switch (key) {
            case VK_RETURN: RunFocusedCommand(); break;
            case VK_SPACE:
                if ((ModifierKeys & kModifierCtrl) && Dialog->CurrentPicture != -1) {
                    SelectPicture(1, Dialog->CurrentPicture);
                    if (Dialog != nullptr) ScrollToRow(0, Dialog->TopRow);
                }
                break;
            case VK_F1: ShowHelp(); break;
            default: break;
        }
    } else if (message == WM_SYSKEYDOWN && !repeat) {
        // Repeats are filtered out above, so holding Alt and a letter runs its command once.
        RunMnemonic(key);
    }
}
