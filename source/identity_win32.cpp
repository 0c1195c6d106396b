// Module start-up, DG_CONTROL / DAT_IDENTITY, and the messages sent to the Source Manager.
#include <cstring>

#include "../resources/resource.h"
#include "frame_win32.h"

HINSTANCE ModuleInstance = nullptr;
HWND CompanionWindow = nullptr;
TW_ENTRYPOINT ManagerEntry{};

namespace {

HHOOK KeyboardHook = nullptr;

void LoadIdentityString(UINT id, char* field) {
    field[0] = '\0';
    LoadStringA(ModuleInstance, id, field, sizeof(TW_STR32));
}

void FillSourceIdentity() {
    SourceIdentity = TW_IDENTITY{};
    SourceIdentity.Version.MajorNum = 1;
    SourceIdentity.Version.MinorNum = 0;
    SourceIdentity.Version.Language = TWLG_USA;
    SourceIdentity.Version.Country = TWCY_USA;
    LoadIdentityString(IDS_VERSION_INFO, SourceIdentity.Version.Info);
    SourceIdentity.ProtocolMajor = kProtocolMajor;
    SourceIdentity.ProtocolMinor = kProtocolMinor;
    SourceIdentity.SupportedGroups = kSupportedGroups;
    LoadIdentityString(IDS_MANUFACTURER, SourceIdentity.Manufacturer);
    LoadIdentityString(IDS_PRODUCT_FAMILY, SourceIdentity.ProductFamily);
    LoadIdentityString(IDS_PRODUCT_NAME, SourceIdentity.ProductName);
}

void BuildPaths() {
    char windowsDir[kPathSize] = {};
    GetWindowsDirectoryA(windowsDir, kPathSize);
    char folderName[kPathSize] = {};
    LoadStringA(ModuleInstance, IDS_FOLDER_NAME, folderName, kPathSize);
    BuildSourcePaths(windowsDir, folderName, SourceFolder, SourceBasePath);
}

// The thread that opened the source: the application's, whose message loop collects the messages.
DWORD OpeningThread = 0;

// Makes sure the application's thread has a message to come back with, so that its next
// DG_CONTROL / DAT_EVENT collects a message that the manager holds for it. The manager wakes the
// window given at MSG_OPENDSM, which may belong to another thread (a console's), and an
// application that waits in GetMessage without a callback would otherwise wait for ever once the
// source's own window is gone. A no-op message to a window of the source on that thread does.
void WakeApplication() {
    HWND window = CompanionWindow != nullptr ? CompanionWindow : SourceDialog;
    if (window != nullptr && PostMessageA(window, WM_NULL, 0, 0)) return;
    if (OpeningThread != 0) PostThreadMessageA(OpeningThread, WM_NULL, 0, 0);
}

// Sends one DG_CONTROL / DAT_NULL message to the Source Manager: through the entry point that a
// TWAIN 2 manager handed over with DAT_ENTRYPOINT, waking the application for it; else through
// TWAIN_32.DLL, holding its library for the one call.
void SendToSourceManager(TW_UINT16 MSG) {
    if (ManagerEntry.DSM_Entry != nullptr) {
        ManagerEntry.DSM_Entry(&SourceIdentity, &AppIdentity, DG_CONTROL, DAT_NULL, MSG, nullptr);
        WakeApplication();
        return;
    }
    HMODULE manager = LoadLibraryA("TWAIN_32.DLL");
    if (manager == nullptr) return;
    auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")));
    if (entry != nullptr) entry(&SourceIdentity, &AppIdentity, DG_CONTROL, DAT_NULL, MSG, nullptr);
    FreeLibrary(manager);
}

// Whether the manager gave all four memory functions.
bool ManagerMemory() {
    return ManagerEntry.DSM_Entry != nullptr && ManagerEntry.DSM_MemAllocate != nullptr &&
           ManagerEntry.DSM_MemFree != nullptr && ManagerEntry.DSM_MemLock != nullptr &&
           ManagerEntry.DSM_MemUnlock != nullptr;
}

// DG_CONTROL / DAT_IDENTITY / MSG_OPENDS, in state 300 (DS_Entry has deleted the log)
TW_UINT16 OpenDS(TripletRecord* record) {
    if (record->pOrigin == nullptr || record->pData == nullptr) return FailNullData();
    if (CompanionWindow == nullptr) CreateCompanionWindow();
    std::memcpy(&AppIdentity, record->pOrigin, sizeof(TW_IDENTITY));
    std::memcpy(&SourceIdentity, record->pData, sizeof(TW_IDENTITY));
    OpeningThread = GetCurrentThreadId();
    SourceState = kStateOpen;
    return TWRC_SUCCESS;
}

// DG_CONTROL / DAT_IDENTITY / MSG_CLOSEDS, in state 400, 500 or 600
TW_UINT16 CloseDS() {
    AppIdentity.Id = 0;
    if (SourceDialog != nullptr) {
        HWND dialog = SourceDialog;
        SourceDialog = nullptr;
        DestroyWindow(dialog);
    }
    DestroyCompanionWindow();
    // The next session's manager hands its entry point over again, or is a 1.x one.
    ManagerEntry = TW_ENTRYPOINT{};
    OpeningThread = 0;
    CloseSourceLog();
    SourceState = kStateClosed;
    return TWRC_SUCCESS;
}

}  // namespace

BOOL ModuleLoad(HINSTANCE instance) {
    if (instance == nullptr) return FALSE;
    ModuleInstance = instance;
    if (KeyboardHook == nullptr)
        KeyboardHook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, instance, GetCurrentThreadId());
    AppIdentity.Id = 0;
    FillSourceIdentity();
    Edition edition = EditionForProductName(SourceIdentity.ProductName);
    EditionModelCode = edition.modelCode;
    DualGalleryFlag = edition.dualGallery;
    BuildPaths();
    return TRUE;
}

void ModuleUnload() {
    if (KeyboardHook != nullptr) {
        UnhookWindowsHookEx(KeyboardHook);
        KeyboardHook = nullptr;
    }
    CloseSourceLog();
}

TW_UINT16 HandleIdentity(TripletRecord* record) {
    switch (record->MSG) {
        case MSG_GET:  // DG_CONTROL / DAT_IDENTITY / MSG_GET
            if (record->pData == nullptr) return FailNullData();
            std::memcpy(record->pData, &SourceIdentity, sizeof(TW_IDENTITY));
            return TWRC_SUCCESS;
        case MSG_OPENDS: return OpenDS(record);
        case MSG_CLOSEDS: return CloseDS();
        default: return FailTriplet("General failure in response to DAT_IDENTITY.  ", TWCC_BADPROTOCOL);
    }
}

// DG_CONTROL / DAT_ENTRYPOINT / MSG_SET, in state 300: a TWAIN 2 manager hands over its DSM_Entry
// and memory functions before MSG_OPENDS. The manager, not the user, sends it, so a refusal shows
// no box.
TW_UINT16 HandleEntryPoint(TripletRecord* record) {
    if (record->MSG != MSG_SET) {
        ConditionCode = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
    const auto* given = static_cast<const TW_ENTRYPOINT*>(record->pData);
    if (given == nullptr || given->Size < sizeof(TW_ENTRYPOINT) || given->DSM_Entry == nullptr) return FailNullData();
    ManagerEntry = *given;
    ManagerEntry.Size = sizeof(TW_ENTRYPOINT);
    return TWRC_SUCCESS;
}

TW_HANDLE AllocateHandOver(TW_UINT32 size) {
    if (ManagerMemory()) return ManagerEntry.DSM_MemAllocate(size);
    return GlobalAlloc(GMEM_MOVEABLE, size);
}

TW_MEMREF LockHandOver(TW_HANDLE handle) {
    return ManagerMemory() ? ManagerEntry.DSM_MemLock(handle) : GlobalLock(static_cast<HGLOBAL>(handle));
}

void UnlockHandOver(TW_HANDLE handle) {
    if (ManagerMemory()) ManagerEntry.DSM_MemUnlock(handle);
    else GlobalUnlock(static_cast<HGLOBAL>(handle));
}

SIZE_T HandOverSize(TW_HANDLE handle) { return ManagerMemory() ? 0 : GlobalSize(static_cast<HGLOBAL>(handle)); }

void FreeHandOver(TW_HANDLE handle) {
    if (ManagerMemory()) ManagerEntry.DSM_MemFree(handle);
    else GlobalFree(static_cast<HGLOBAL>(handle));
}

void NotifyXferReady() {
    WriteSourceLog(kLogNotifyXferReady);
    SourceState = kStateXferReady;
    SendToSourceManager(MSG_XFERREADY);
}

void CloseDSReq() { SendToSourceManager(MSG_CLOSEDSREQ); }

void NotifyXferEnded() {
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, kStepEndedMessage, 0, 0);
}
