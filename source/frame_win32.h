// Win32 side of the frame: module handles, windows, keyboard routing, reports and the exports.
#pragma once

#include <windows.h>

#include "source.h"

extern HINSTANCE ModuleInstance;
extern HWND SourceDialog;
extern HWND AppParentWindow;
extern HWND ActiveSourceDialog;
extern HWND CompanionWindow;
extern uint8_t KeyRouteFlags;
extern uint32_t ModifierKeys;
extern bool SourceBusy;

// Module start-up and shut-down, called from the DLL entry (and by in-process tests).
BOOL ModuleLoad(HINSTANCE instance);
void ModuleUnload();

// The debug log: a line appended, the log closed (it opens again at the next line), the log deleted.
void WriteSourceLog(const char* text);
void CloseSourceLog();
void DeleteSourceLog();

// Every message box of the source: SourceBusy is set while it is open, so that keys and requests wait.
int SourceMessageBox(HWND owner, const char* text, const char* caption, UINT flags);
// A message box of the source's own (not an error report): no owner window, an OK button;
// a null caption leaves the platform's default.
void ShowSourceMessage(const char* text, const char* caption);
// For a TWAIN 2 application, which must not be stopped by a box it cannot answer: writes the text
// to the debug log instead and returns true; false for a 1.x application, which sees its boxes.
bool QuietForTwain2(const char* text);

void ShowConditionError(const char* prefix, TW_UINT16 code);

// Sets the condition code, shows the error report and returns TWRC_FAILURE.
TW_UINT16 FailTriplet(const char* prefix, TW_UINT16 code);

// A triplet whose data pointer is missing: refused quietly, since a message
// box could not tell the user anything useful about a caller's mistake.
inline TW_UINT16 FailNullData() {
    ConditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
}

// Both send their message to the manager: through the entry point of DAT_ENTRYPOINT where a
// TWAIN 2 manager gave one, else through TWAIN_32.DLL.
void NotifyXferReady();
void CloseDSReq();

// Posted to the source's window when a step it waited for has ended, so that the window goes on
// once the caller has returned: the application's end of a transfer, or one of its own steps.
constexpr UINT kStepEndedMessage = WM_APP + 1;
// MSG_ENDXFER and MSG_RESET: kStepEndedMessage posted to the source's window, if it has one.
void NotifyXferEnded();

// The entry point and memory functions from DG_CONTROL / DAT_ENTRYPOINT / MSG_SET, kept until
// MSG_CLOSEDS; its DSM_Entry is null while the manager gave none (Wine's TWAIN_32, any 1.x one).
extern TW_ENTRYPOINT ManagerEntry;

// Memory that the application receives and frees (capability containers): the TWAIN 2
// manager's memory functions where it gave them, else a moveable global memory block.
TW_HANDLE AllocateHandOver(TW_UINT32 size);
TW_MEMREF LockHandOver(TW_HANDLE handle);
void UnlockHandOver(TW_HANDLE handle);
void FreeHandOver(TW_HANDLE handle);
// The bytes of such a block, also of one the application hands over; 0 with the manager's memory,
// which has no size to ask.
SIZE_T HandOverSize(TW_HANDLE handle);

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM virtualKey, LPARAM keyData);

// KeyRouteFlags bits, set by the keyboard hook: a key is being routed to the source's window, and
// it is the key's first press (neither a repeat nor pressed while the source is busy).
constexpr uint8_t kRouteInProgress = 1;
constexpr uint8_t kRouteFirstPress = 2;
// A routed key on its first press: the only keys that act on the source's windows.
inline bool KeyRoutedFirstPress() { return KeyRouteFlags == (kRouteInProgress | kRouteFirstPress); }

// A routed key whose action may wait for the user (a message box, a dialog, the browser): the
// window that got it from the hook posts it to itself and acts on it when it comes back through
// the application's loop, outside the hook, so that it acts once per press.
constexpr UINT kMsgDeferredKey = WM_APP + 0x154;
struct RoutedKey {
    UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    WPARAM key;
    LPARAM data;
};
bool DeferRoutedKey(HWND window, UINT message, WPARAM key, LPARAM data);
// The key a kMsgDeferredKey message carries.
RoutedKey DeferredKeyOf(WPARAM wParam, LPARAM lParam);

bool CreateCompanionWindow();
void DestroyCompanionWindow();
// The property table has been refilled: the next DTW_NEXTPROPERTY hands out its first text, and
// atoms of the last table that were never given back are deleted.
void RefillPropertyTable();

// The module's two exports: DS_Entry (entry/entry_win32.cpp) and the companion window's procedure.
extern "C" {
TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);
// The window procedure of the companion window (class "VERARIZ_WND"), exported under this name.
LRESULT CALLBACK VeRariz(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}
