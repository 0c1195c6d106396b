// The user interface's Win32 side: the main window, its module-wide state and the skin primitives.
#pragma once

#include <windows.h>

#include "ui.h"

// The main window's record while the window exists, else null.
extern DialogState* Dialog;

extern int16_t PendingRequest;
extern int16_t PollState;
extern UINT_PTR PollTimer;
extern UINT_PTR AcquireTimer;
extern HWND OpenChildDialog;
extern HWND StopButton;
extern bool OperationRunning;
extern HFONT StatusFont;
extern HFONT LabelFont;
extern bool JapaneseLayout;
extern bool PaletteDisplay;
extern HPALETTE WindowPalette;
extern HPALETTE ThumbnailPalette;
extern HPALETTE SkinPalette;
// The header that draws an 8-bit thumbnail with palette-relative colours: indices 0 to 255.
struct ThumbnailDrawHeader {
    BITMAPINFOHEADER header;
    uint16_t indices[256];
};
extern ThumbnailDrawHeader ThumbnailIndexTable;
extern uint32_t StopButtonLook;  // 1454 normal, 1453 pressed
extern int16_t PressedButton;

constexpr int kMnemonicKeysSize = 64;
extern char MnemonicKeys[kMnemonicKeysSize];
extern char HelpFilePath[kUiPathSize];
extern char CaptionText[kUiPathSize];
extern int16_t PortNumber;

// The four working files, named from the prefixes "SRC", "TMP", "DST" and "THU".
enum : int { kWorkingSrc = 0, kWorkingTmp = 1, kWorkingDst = 2, kWorkingThu = 3, kWorkingFileCount = 4 };
extern char WorkingFiles[kWorkingFileCount][kUiPathSize];

// Timer ids of the main window.
constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT_PTR kAcquireTimerId = 2;
constexpr UINT_PTR kSoundTimerId = 3;

// The main window's dialog procedure (dialog resource "CPSPARAM").
INT_PTR CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How help is opened; the platform's WinHelp unless a test replaces it.
extern BOOL(WINAPI* HelpCall)(HWND window, LPCSTR file, UINT command, ULONG_PTR data);

// While the camera link waits for the line (ServiceWindowsWhileWaiting, the port driver's wait
// hook): paint handlers only draw what is loaded, and run no request and no camera operation.
extern bool LineWaitServicing;
// A port search of the port dialog is on; its Cancel was pressed meanwhile.
extern bool PortSearchRunning;
extern bool PortSearchCancelled;
// Keeps the thread's windows painted, reads the Stop button during an acquisition and the port
// dialog's Cancel during a search; false once the user has asked for the wait to end.
bool ServiceWindowsWhileWaiting();
// The Stop button's queued input while an operation runs, as ShowProgress takes it.
void ReadStopButton();
void ShowHelp();
// Opens help for `key`: the help file where it is installed, else the user guide's section.
void OpenHelp(HWND owner, const char* key);
// How the guide is opened in a browser; the system's browser unless a test replaces it.
extern bool (*BrowseCall)(HWND owner, const char* url, const char* guidePath);
// The close flow: WM_CLOSE when idle, the Exit button, Alt+X.
void RunCloseFlow();

// Skin primitives.
void DrawSkinBitmap(HWND window, UINT id, int x, int y, DWORD rop);
void DrawSkinBitmapOnDC(HDC dc, UINT id);
void DrawDialogText(const char* text, int x, int y, COLORREF colour);
void ShowStatus(int step);
void ShowProgress(int step);
int16_t HitTestButton(int x, int y);
int16_t HitTestDialogButton(int x, int y);
int16_t NextDialogTabStop();
void PurgeInput();
// WM_QUERYNEWPALETTE and WM_PALETTECHANGED of a skinned window; true when handled.
bool HandlePaletteMessage(HWND window, UINT message, WPARAM wParam, bool mainWindow);
// The same for a secondary dialog's procedure: its answer, with the dialog's message result set.
// Every dialog of the source passes both palette messages here.
INT_PTR DialogPaletteMessage(HWND dialog, UINT message, WPARAM wParam);

// Buttons: recompute the managed buttons' enabled flags and draw all 19.
void UpdateButtons();
// Draws a button released (0) or pressed (1), moving the focus to it when pressed.
void DrawButton(int16_t index, int pressed);
// Moves the keyboard focus to a button, or to the gallery with 19.
void SetButtonFocus(int16_t index);
// Tab, or Shift+Tab with Shift held.
void NextTabStop();
// Runs the command of FocusedButton, then UpdateButtons (not after Exit).
void RunFocusedCommand();
// Routed key messages and mouse messages of the main window while it is idle.
void HandleMainKey(UINT message, WPARAM key, LPARAM data);
void HandleMainMouse(UINT message, WPARAM keys, LPARAM point);
// The Camera and PC buttons' looks: red letters on the source the gallery came from.
void SetSourceLooks(bool diskSource);

// The gallery view.
void DrawCell(int16_t index);
// The cells of the visible page.
void DrawVisibleCells();
int16_t HitTestCell(int x, int y);
void SelectPicture(int toggle, int index);
void ScrollToRow(int scroll, int row);
void DrawHeaderLine();
void DrawSoundLength();
void ClearGallery();
// Page Up, Page Down, End, Home and the arrows on the gallery.
void HandleGalleryKey(WPARAM key);
