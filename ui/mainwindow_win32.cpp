// The main window: creation, paint, the close flow, destruction, help and its messages.
#include <cstdlib>
#include <cstring>

#include "../camera/camera_ui.h"
#include "../camera/connection.h"
#include "../camera/link.h"
#include "../gallery/load.h"
#include "../pictures/image_library.h"
#include "../pictures/library_route.h"
#include "../pictures/palette_win32.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "../transfer/transfer_win32.h"
#include "acquire_win32.h"
#include "dialog_parts_win32.h"
#include "gallery_load_win32.h"
#include "sound_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

// Runs the main window as a dialog procedure over two shared globals, Dialog and ModuleUi.
// WM_INITDIALOG builds their contents step by step, and WM_DESTROY releases them, also after a
// creation that stopped half-way. Painting does double duty: it redraws the window and then
// advances the pending request, so posting WM_PAINT is how a request moves on. Keys and mouse
// reach their handlers only while PendingRequest is idle. Closing asks about marked pictures, then
// calls CloseDSReq, then destroys the window.
DialogState* Dialog = nullptr;
ModuleUiState ModuleUi;
BOOL(WINAPI* HelpCall)(HWND, LPCSTR, UINT, ULONG_PTR) = WinHelpA;

namespace {

// The main window's size: the background bitmap (570 x 427) and the frame around it.
constexpr int kWindowWidth = 570 + 6;
// The window is 576 x 452 in all (570 + 6, 427 + 25). The frame allowance is fixed, not read from
// the system's metrics.
constexpr int kWindowHeight = 427 + 25;

// "ＭＳ ゴシック" in Shift-JIS: the face name of the Japanese build.
constexpr char kJapaneseFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// The question and error about marked pictures when the window closes.
constexpr UINT kDeleteOnCloseQuestion = 49;
constexpr UINT kDeleteOnCloseError = 43;

// In the order of the kWorking indices: entry i names ModuleUi.WorkingFiles[i], which
// RunLibraryRoute picks by kWorkingSrc, kWorkingTmp and kWorkingDst.
const char* const kWorkingPrefixes[kWorkingFileCount] = {"SRC", "TMP", "DST", "THU"};
constexpr UINT kWorkingUnique = 255;

// Set per file once it exists on disk, so that destruction after a failed creation deletes just
// the files this window made.
bool WorkingFileCreated[kWorkingFileCount] = {};
bool ProtocolReady = false;

// The camera layer takes functions, so the flag is read afresh at each call instead of being
// copied when the callbacks are set.
bool ReadOperationRunning() { return ModuleUi.OperationRunning; }
void DrawProgressStep(int16_t step) { ShowProgress(step); }

// Reads the keyboard delay and speed and writes the same values back. The final 0 keeps the write
// out of the user's profile and sends no change broadcast; a value that could not be read is not
// written.
void KeepKeyboardRepeat() {
    UINT value = 0;
    if (SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &value, 0))
        SystemParametersInfoA(SPI_SETKEYBOARDDELAY, value, nullptr, 0);
    DWORD speed = 0;
    if (SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0))
        SystemParametersInfoA(SPI_SETKEYBOARDSPEED, speed, nullptr, 0);
}

// The face name from the resources selects the layout: a byte-for-byte match with the Shift-JIS
// name gives the Japanese charset and a label font of height 13 instead of 14. A font that fails
// stays null, which CreateMainWindow tests later.
void CreateFonts() {
    char face[LF_FACESIZE] = {};
    LoadStringA(ModuleInstance, IDS_FACE_NAME, face, sizeof face);
    if (std::strcmp(face, kJapaneseFace) == 0) {
        ModuleUi.JapaneseLayout = true;
        ModuleUi.StatusFont = CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
        ModuleUi.LabelFont = CreateFontA(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    } else {
        ModuleUi.JapaneseLayout = false;
        ModuleUi.StatusFont = CreateFontA(14, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
        ModuleUi.LabelFont = CreateFontA(14, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    }
}

// Colour depth is bits per pixel times planes: 1 bit on 4 planes gives 4 and needs palettes, 16
// bits on 1 plane does not. Without a screen DC 24 is assumed. This must run before the thumbnail
// headers are made, because they depend on PaletteDisplay.
void CreatePalettes() {
    HDC screen = GetDC(nullptr);
    const int bits = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 24;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    ModuleUi.PaletteDisplay = bits <= 8;
    if (!ModuleUi.PaletteDisplay) return;
    ModuleUi.ThumbnailPalette = MakeCubePalette(256);
    ModuleUi.WindowPalette = MakeWindowPalette();
    ModuleUi.SkinPalette = MakeSkinPalette();
    // Cleared as a whole first; doing this after the size or the indices were set would wipe them.
    ModuleUi.ThumbnailIndexTable = ThumbnailDrawHeader{};
    ModuleUi.ThumbnailIndexTable.header.biSize = sizeof(BmpInfoHeader);
    FillIdentityIndices(256, ModuleUi.ThumbnailIndexTable.indices);
}

bool CreateWorkingFiles() {
    char folder[kPathSize] = {};
    // GetTempPath returns the size it needs when the buffer is too small, so a length of kPathSize
    // or more means that no path was stored.
    const DWORD length = GetTempPathA(kPathSize, folder);
    if (length == 0 || length >= kPathSize) return false;
    for (int i = 0; i < kWorkingFileCount; ++i) {
        // With a nonzero number GetTempFileName only builds a name and neither creates the file
        // nor looks for a free one. 255 is written in hexadecimal, so the first name begins SRCFF.
        // The file is made by the next call, which empties one left from before.
        if (GetTempFileNameA(folder, kWorkingPrefixes[i], kWorkingUnique, ModuleUi.WorkingFiles[i]) == 0) return false;
        HANDLE file = CreateFileA(ModuleUi.WorkingFiles[i], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        WorkingFileCreated[i] = true;
    }
    return true;
}

// On a 1024 x 768 screen the corner lands at (1024 - 576) / 2 = 224 and (768 - 452) / 2 = 158.
void CentreWindow(HWND window) {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
    SetWindowPos(window, HWND_NOTOPMOST, x, y, kWindowWidth, kWindowHeight, SWP_NOACTIVATE);
}

// WM_INITDIALOG: the creation steps; false when the window could not be set up.
bool CreateMainWindow(HWND window) {
    SourceDialog = window;
    ActiveSourceDialog = window;

    ModuleUi.PendingRequest = kRequestIdle;
    ModuleUi.PollState = kPollIdle;
    ModuleUi.PollTimer = 0;
    ModuleUi.AcquireTimer = 0;
    FreeSoundMemo();
    ModuleUi.OpenChildDialog = nullptr;
    ModuleUi.OperationRunning = false;
    ModuleUi.PressedButton = -1;

    ModuleUi.StopButtonLook = kBitmapStopNormal;
    // Created with no size, because WaitGoesOn takes a Stop button with a width, during an
    // acquisition, as a request to stop. The null menu gives it control id 0, which WM_DRAWITEM
    // tests.
    ModuleUi.StopButton = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, window,
                                          nullptr, ModuleInstance, nullptr);
    KeepKeyboardRepeat();
    ModuleUi.MnemonicKeys[0] = '\0';
    LoadStringA(ModuleInstance, IDS_MNEMONIC_KEYS, ModuleUi.MnemonicKeys, kMnemonicKeysSize);
    CreateFonts();
    CreatePalettes();

    // Copying at most kPathSize - 5 characters leaves room for the four of ".hlp" and the
    // terminator. strncpy does not terminate a name that fills the limit, hence the next line.
    std::strncpy(ModuleUi.HelpFilePath, SourceBasePath, kPathSize - 5);
    ModuleUi.HelpFilePath[kPathSize - 5] = '\0';
    std::strcat(ModuleUi.HelpFilePath, ".hlp");
    ModuleUi.CaptionText[0] = '\0';
    LoadStringA(ModuleInstance, IDS_CAPTION, ModuleUi.CaptionText, kPathSize);

    char tempFolder[kPathSize] = {};
    const UINT windowsLength = GetWindowsDirectoryA(tempFolder, kPathSize);
    // "\TEMP" with its terminator takes 6 bytes: a folder of 10 characters needs 16. The test also
    // fails when the Windows folder did not fit, since the length returned is then the size
    // required.
    if (windowsLength > 0 && windowsLength + 6 < kPathSize) std::strcat(tempFolder, "\\TEMP");
    ImgLibStartup(SourceFolder, tempFolder);

    // Zeroed memory gives destruction an empty picture count if creation stops early. Until this
    // line Dialog is null and PaintMainWindow draws nothing.
    Dialog = static_cast<DialogState*>(std::calloc(1, sizeof(DialogState)));
    if (ModuleUi.StatusFont == nullptr || ModuleUi.LabelFont == nullptr || Dialog == nullptr) return false;

    Dialog->CurrentPicture = -1;
    Dialog->FocusedButton = kButtonAbout;
    for (int16_t index : {kButtonExit, kButtonHelp, kButtonAbout, kButtonCameraInfo, kButtonCamera, kButtonPC})
        Dialog->MainButtons[index].enabled = 1;
    Dialog->LandscapeHeader = MakeThumbnailHeader(false, ModuleUi.PaletteDisplay);
    Dialog->PortraitHeader = MakeThumbnailHeader(true, ModuleUi.PaletteDisplay);
    CopyButtonDefinitions(MainButtonDefinitions, kMainButtonCount, Dialog->MainButtons);

    // The result does not end creation; it is kept so that DestroyMainWindow frees the buffers
    // only if they were allocated.
    ProtocolReady = AllocateProtocolBuffers();
    ProtocolSetup();
    SetCameraUiCallbacks(
        {DrawProgressStep, ReportTrialStatus, WindowProgressShown, ReadOperationRunning, ServiceWindowsWhileWaiting});

    if (!CreateWorkingFiles()) return false;

    CentreWindow(window);
    return true;
}

// WM_DESTROY: releases what creation made, in the destruction order.
void DestroyMainWindow(HWND window) {
    // Marked pictures are asked about once more; the window goes whatever the answer.
    DeleteMarkedPictures(kDeleteOnCloseQuestion, kDeleteOnCloseError);
    // Nothing below shows progress or reports, and the disconnection waits for the line with
    // nothing left to paint.
    ClearCameraUiCallbacks();
    EndMemXfer();  // the staged image is one of the working files
    ReleaseFileXferTarget();
    for (int i = 0; i < kWorkingFileCount; ++i) {
        if (WorkingFileCreated[i]) DeleteFileA(ModuleUi.WorkingFiles[i]);
        WorkingFileCreated[i] = false;
    }
    if (ImgLibStarted()) ImgLibShutdown();
    // Disconnect, then teardown, then the buffers: the reverse of creation, with the memory going
    // last.
    DisconnectCamera();
    ProtocolTeardown();
    if (ProtocolReady) FreeProtocolBuffers();
    ProtocolReady = false;
    // The picture records are reached through Dialog, so they are released before it is freed.
    // Dialog is null here if its allocation failed.
    if (Dialog != nullptr) ReleasePictureRecords(Dialog->Pictures, Dialog->PictureCount);
    FreeSoundMemo();
    ReleaseLibraryRouteMemory();
    std::free(Dialog);
    Dialog = nullptr;
    if (ModuleUi.PaletteDisplay) {
        for (HPALETTE* palette : {&ModuleUi.WindowPalette, &ModuleUi.ThumbnailPalette, &ModuleUi.SkinPalette}) {
            if (*palette != nullptr) DeleteObject(*palette);
            *palette = nullptr;
        }
    }
    HelpCall(window, ModuleUi.HelpFilePath, HELP_QUIT, 0);
    if (ModuleUi.StopButton != nullptr) DestroyWindow(ModuleUi.StopButton);
    ModuleUi.StopButton = nullptr;
    for (HFONT* font : {&ModuleUi.StatusFont, &ModuleUi.LabelFont}) {
        if (*font != nullptr) DeleteObject(*font);
        *font = nullptr;
    }
    DeleteGreyBrush();
    // A timer id of 0 means that no timer is running.
    if (ModuleUi.PollTimer != 0) KillTimer(window, ModuleUi.PollTimer);
    if (ModuleUi.AcquireTimer != 0) KillTimer(window, ModuleUi.AcquireTimer);
    ModuleUi.PollTimer = ModuleUi.AcquireTimer = 0;
    ActiveSourceDialog = nullptr;
    if (SourceDialog == window) SourceDialog = nullptr;
}

// Drawing does not go through BeginPaint, so the update region is validated by hand. A posted
// WM_PAINT with nothing invalid still redraws the whole window and can run a request step.
void PaintMainWindow(HWND window) {
    ValidateRect(window, nullptr);
    if (Dialog == nullptr) return;
    DrawSkinBitmap(window, kBitmapBackground, 0, 0, SRCCOPY);
    UpdateButtons();
    DrawVisibleCells();
    // Tested again because DestroyMainWindow clears Dialog, and the drawing above may have
    // outlasted the window.
    if (Dialog == nullptr) return;
    DrawEmptyStatusStrip(window);
    DrawHeaderLine();
    SetWindowTextA(window, ModuleUi.CaptionText);
    // A request runs its steps from here, the window's WM_PAINT: StartRequest posts the first
    // paint; a step that needs the user opens a dialog and returns, and the dialog's choice posts
    // the next paint (CloseWithChoice). No step runs while a dialog or a message box is open or the
    // line wait is served; the request ends when a step sets PendingRequest back to idle.
    if (ModuleUi.PendingRequest != kRequestIdle && ModuleUi.OpenChildDialog == nullptr && !SourceBusy &&
        !LineWaitServicing)
        RunPendingRequest();
}

// The order matters: KeyRoutedFirstPress is not called while a request is pending.
bool KeyActsOnWindow() { return ModuleUi.PendingRequest == kRequestIdle && KeyRoutedFirstPress(); }

}  // namespace

// The key is static so that the pointer handed on to WinHelp stays valid after the return. It is
// emptied first, so a failed load leaves no earlier key behind.
void ShowHelp() {
    static char key[kPathSize];
    key[0] = '\0';
    LoadStringA(ModuleInstance, IDS_HELP_KEY, key, sizeof key);
    OpenHelp(SourceDialog, key);
}

// Any answer but 1 from DeleteMarkedPictures keeps the window open. The handle is copied because
// destruction clears SourceDialog, and IsWindow covers a window that is already gone after
// CloseDSReq.
void RunCloseFlow() {
    HWND window = SourceDialog;
    if (window == nullptr) return;
    if (DeleteMarkedPictures(kDeleteOnCloseQuestion, kDeleteOnCloseError) != 1) return;
    CloseDSReq();
    if (IsWindow(window)) DestroyWindow(window);
}

INT_PTR CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // On failure DestroyWindow sends WM_DESTROY to a partly built window, which is why the
            // release steps there test their flags and pointers.
            if (CreateMainWindow(window)) return TRUE;
            ShowRequestMessage(window, IDS_INIT_ERROR, MB_OK | MB_ICONEXCLAMATION);
            CloseDSReq();
            DestroyWindow(window);
            return FALSE;
        case WM_PAINT: PaintMainWindow(window); return FALSE;
        case WM_ACTIVATE:
            // Posted rather than invalidated: activation redraws everything and also lets a
            // waiting request take its next step.
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageA(window, WM_PAINT, 0, 0);
            return FALSE;
        case WM_CLOSE:
            // A close during a request is dropped, not remembered; the user has to close again
            // once it has ended.
            if (ModuleUi.PendingRequest == kRequestIdle) RunCloseFlow();
            return FALSE;
        case WM_DESTROY: DestroyMainWindow(window); return FALSE;
        case WM_TIMER:
            if (wParam == kPollTimerId) CameraPoll();
            else if (wParam == kAcquireTimerId) AdvanceAcquisition();
            else if (wParam == kSoundTimerId) OnSoundTimer();
            return FALSE;
        case kStepEndedMessage: AdvanceAcquisition(); return FALSE;
        case WM_DRAWITEM:
            // The Stop button keeps its current look when it is repainted.
            if (wParam == 0 && reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem == ModuleUi.StopButton) {
                DrawSkinBitmap(ModuleUi.StopButton, ModuleUi.StopButtonLook, 0, 0, SRCCOPY);
                // A dialog procedure's TRUE only says that the message was handled; the result the
                // sender sees is the one stored in DWLP_MSGRESULT.
                SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_CTLCOLORDLG:
            // For this message the dialog manager takes the return value itself as the brush, so
            // DWLP_MSGRESULT is not used.
            return reinterpret_cast<INT_PTR>(GreyBrush());
        case WM_KEYDOWN:
            if (KeyActsOnWindow()) HandleMainKey(message, wParam, lParam);
            return FALSE;
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
            // Releases and mnemonics start commands, help and dialogs: they run from the loop.
            if (KeyActsOnWindow()) DeferRoutedKey(window, message, wParam, lParam);
            return FALSE;
        case kMsgDeferredKey:
            // Tested again on arrival: a request, a dialog or a message box may have started since
            // the key was deferred, and the key is then dropped.
            if (ModuleUi.PendingRequest == kRequestIdle && ModuleUi.OpenChildDialog == nullptr && !SourceBusy) {
                const RoutedKey key = DeferredKeyOf(wParam, lParam);
                HandleMainKey(key.message, key.key, key.data);
            }
            return FALSE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            if (ModuleUi.PendingRequest == kRequestIdle) HandleMainMouse(message, wParam, lParam);
            return FALSE;
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            if (HandlePaletteMessage(window, message, wParam, true)) {
                SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}
