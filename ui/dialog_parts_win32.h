// What the source's dialogs over the main window share: opening, beginning and ending them, the
// grey brush, cursors, texts, labels and the dialog buttons' looks, and one procedure for the
// skinned dialogs, driven by a small table of each dialog's own handlers.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr LPARAM kRepeatBit = 1 << 30;

// The dialog button held down by the mouse, or -1.
extern int16_t PressedDialogButton;

void SetWaitCursor();
void SetArrowCursor();
// The grey background brush of the skinned windows: made at first use, deleted with the main window.
HBRUSH GreyBrush();
void DeleteGreyBrush();
// A string of the module's string table into text (empty when missing).
void LoadUiText(UINT id, char* text, int size);

// Creates a dialog modeless over the main window; null without a main window.
HWND OpenDialog(const char* name, DLGPROC procedure);
// WM_INITDIALOG of every dialog: the dialog takes the keys, the main window waits, the dialog is
// centred on the desktop (at the given size, or its own when 0).
void BeginDialog(HWND dialog, int width, int height);
// WM_DESTROY of a request's dialog: a cancelled request gives back the storage mode and source
// flags; then the dialog leaves.
void FinishDialog(HWND dialog);
// WM_DESTROY of every dialog: the keys and the main window's child dialog go back to the main window.
void LeaveDialog(HWND dialog);
// Closes with a choice: the request goes on at the main window's next paint.
void CloseWithChoice(HWND dialog);
// Closes without one: the request ends.
void CancelDialog(HWND dialog);
// Closes a dialog that belongs to no request (About, camera information).
void CloseInformationDialog(HWND dialog);
// The messages every dialog answers alike (background colour, palettes); true when handled,
// with *result the answer.
bool SharedMessage(HWND dialog, UINT message, WPARAM wParam, INT_PTR* result);

// Text in a font, white and transparent, on a dialog.
void DrawLabel(HWND dialog, HFONT font, const char* text, int length, int x, int y);
void DrawButtonLook(HWND dialog, int16_t index, uint32_t look);
// The resting look of a dialog button: disabled, focused or normal.
uint32_t RestingLook(int16_t index);
void PointOf(LPARAM lParam, int* x, int* y);

// Whose a skinned dialog is: a request's dialog ends its request when closed without a choice and
// gives back the storage mode and source flags; an information dialog only closes.
enum class DialogRole { Request, Information };
// Where a skinned dialog opens: centred on the desktop, or at an offset from the main window's corner.
enum class DialogPlace { Centred, OverOwner };

// A skinned dialog: its role, size and place, and its handlers; RunSkinnedDialog is the procedure
// they share.
struct SkinnedDialog {
    DialogRole role;
    int width;
    int height;
    DialogPlace place;
    int offsetX = 0;
    int offsetY = 0;
    // WM_INITDIALOG, after the dialog is placed and has taken the keys.
    void (*setUp)(HWND dialog);
    // WM_PAINT, the window already validated.
    void (*paint)(HWND dialog);
    // Routed key-downs, key-ups and system key-downs that act on the dialog (but those that
    // activate owns).
    void (*key)(HWND dialog, UINT message, WPARAM key, LPARAM data);
    // Button presses, moves, releases and double clicks.
    void (*mouse)(HWND dialog, UINT message, WPARAM keys, LPARAM point);
    // Optional: the messages this dialog answers in its own way, asked before the shared answers;
    // true when handled, with *result the answer.
    bool (*own)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) = nullptr;
    // Optional: the dialog's own part of WM_DESTROY, before its role's.
    void (*end)(HWND dialog) = nullptr;
    // True: the dialog keeps its own focus, and the dialog manager gives none at WM_INITDIALOG.
    bool ownFocus = false;
    // Optional: what the dialog's OK button does. With it the procedure owns Tab and Enter: Tab
    // moves the focus to the next tab stop; Enter presses Cancel where it has the focus, else OK
    // (focusOk and focusCancel are their indexes), and its release cancels or calls activate.
    void (*activate)(HWND dialog) = nullptr;
    int16_t focusOk = 0;
    int16_t focusCancel = 0;
};
INT_PTR RunSkinnedDialog(const SkinnedDialog& table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
