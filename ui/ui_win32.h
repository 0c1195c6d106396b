// The user interface's Win32 side: the main window, its module-wide state and the skin primitives.
#pragma once

#include <windows.h>

#include "../transfer/bmp_headers.h"
#include "requests.h"
#include "ui.h"

// The main window's record while the window exists, else null.
extern DialogState* Dialog;

// The header that draws an 8-bit thumbnail with palette-relative colours: indices 0 to 255.
struct ThumbnailDrawHeader {
    BmpInfoHeader header;
    uint16_t indices[256];
};

constexpr int kMnemonicKeysSize = 64;

// The four working files, named from the prefixes "SRC", "TMP", "DST" and "THU".
enum : int { kWorkingSrc = 0, kWorkingTmp = 1, kWorkingDst = 2, kWorkingThu = 3, kWorkingFileCount = 4 };

// The user interface's module-wide record: what the window, its requests, its dialogs and the
// acquisition share for as long as the module is loaded, across main windows (the window's own
// record is DialogState, ui.h). Beside each field, who sets it.
struct ModuleUiState {
    // The request under way (kRequest*): the commands and requests, the acquisition, thumbnail
    // loading, and the dialogs when cancelled.
    int16_t PendingRequest = kRequestIdle;
    // What the poll's next tick does (kPoll*): the poll, the acquisition's tick, thumbnail loading,
    // the dialogs' end.
    int16_t PollState = kPollIdle;
    // The window's timers while they run, else 0: the poll's by the requests and the port dialog,
    // the acquisition's by the acquisition.
    UINT_PTR PollTimer = 0;
    UINT_PTR AcquireTimer = 0;
    // The dialog open over the window, else null: the dialogs as they begin and end.
    HWND OpenChildDialog = nullptr;
    // The Stop button, made at the window's creation; its look (1454 normal, 1453 pressed) set by
    // the acquisition and the buttons.
    HWND StopButton = nullptr;
    uint32_t StopButtonLook = kBitmapStopNormal;
    // The main button held down by the mouse, or -1: the buttons.
    int16_t PressedButton = -1;
    // True while an operation may go on; the acquisition sets it, Stop clears it.
    bool OperationRunning = false;
    // Set at the window's creation: fonts, layout, the display's palettes and the thumbnail header.
    HFONT StatusFont = nullptr;
    HFONT LabelFont = nullptr;
    bool JapaneseLayout = false;
    bool PaletteDisplay = false;
    HPALETTE WindowPalette = nullptr;
    HPALETTE ThumbnailPalette = nullptr;
    HPALETTE SkinPalette = nullptr;
    ThumbnailDrawHeader ThumbnailIndexTable = {};
    // Set at the window's creation: the Alt keys of the buttons, the help file, the working files.
    char MnemonicKeys[kMnemonicKeysSize] = {};
    char HelpFilePath[kPathSize] = {};
    char WorkingFiles[kWorkingFileCount][kPathSize] = {};
    // The window's caption: the gallery load and the requests.
    char CaptionText[kPathSize] = {};
    // The COM port in use: the requests from the settings, the port dialog once a camera answers.
    int16_t PortNumber = 0;
    // The storage mode to go back to when a request is cancelled: the requests as one starts.
    int SavedStorageMode = 0;
    // The picture source DIRSELDLG shows: the picture source dialog.
    int16_t ShownPictureSourceIndex = 0;
};
extern ModuleUiState ModuleUi;

// Timer ids of the main window.
constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT_PTR kAcquireTimerId = 2;
constexpr UINT_PTR kSoundTimerId = 3;
// Confirms with the camera the sizes of the thumbnails drawn from the cache (4 is the camera
// information dialog's).
constexpr UINT_PTR kThumbnailCheckTimerId = 5;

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
// The Stop button shown in its place with its normal look while an operation runs, and hidden.
void ShowStopButton();
void HideStopButton();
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
// The status strip without text or progress, on `window` (the main window).
void DrawEmptyStatusStrip(HWND window);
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
void SetPictureSourceLooks(bool diskSource);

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
