// Module start-up, DG_CONTROL / DAT_IDENTITY, and the messages sent to the Source Manager.
#include <cstring>

#include "../resources/resource.h"
#include "frame_win32.h"

HINSTANCE ModuleInstance = nullptr;
HWND CompanionWindow = nullptr;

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
    SourceIdentity.ProtocolMajor = 1;
    SourceIdentity.ProtocolMinor = 5;
    SourceIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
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

using DsmEntryProc = TW_UINT16(WINAPI*)(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);

// The Source Manager library that takes the source's messages, with a reference held for one
// call. An application that loaded the Working Group's TWAINDSM.DLL gets them through its
// DSM_Entry, which accepts DAT_NULL messages from 1.x sources. That manager means to hand a
// source that looks up TWAIN_32.DLL its own entry instead; where that redirection does not take
// (under Wine), TWAIN_32.DLL is in the process only as a mapping with unresolved imports, and
// calling its DSM_Entry faults. Without TWAINDSM.DLL, TWAIN_32.DLL as always.
HMODULE LoadSourceManager() {
    HMODULE manager = nullptr;
    if (GetModuleHandleExA(0, "TWAINDSM.DLL", &manager) && manager != nullptr) return manager;
    return LoadLibraryA("TWAIN_32.DLL");
}

// Sends one DG_CONTROL / DAT_NULL message to the Source Manager, holding its
// library for the one call.
void SendToSourceManager(TW_UINT16 MSG) {
    HMODULE manager = LoadSourceManager();
    if (manager == nullptr) return;
    auto entry = reinterpret_cast<DsmEntryProc>(reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")));
    if (entry != nullptr) entry(&SourceIdentity, &AppIdentity, DG_CONTROL, DAT_NULL, MSG, nullptr);
    FreeLibrary(manager);
}

// DG_CONTROL / DAT_IDENTITY / MSG_OPENDS
TW_UINT16 OpenDS(TripletRecord* record) {
    DeleteSourceLog();
    if (SourceState != kStateClosed) return FailTriplet("General failure in response to MSG_OPENDS.  ", TWCC_SEQERROR);
    if (record->pOrigin == nullptr || record->pData == nullptr) return FailNullData();
    if (CompanionWindow == nullptr) CreateCompanionWindow();
    std::memcpy(&AppIdentity, record->pOrigin, sizeof(TW_IDENTITY));
    std::memcpy(&SourceIdentity, record->pData, sizeof(TW_IDENTITY));
    SourceState = kStateOpen;
    return TWRC_SUCCESS;
}

// DG_CONTROL / DAT_IDENTITY / MSG_CLOSEDS
TW_UINT16 CloseDS() {
    if (SourceState != kStateOpen && SourceState != kStateEnabled && SourceState != kStateXferReady)
        return FailTriplet("General failure in response to MSG_CLOSEDS.  ", TWCC_SEQERROR);
    AppIdentity.Id = 0;
    if (SourceDialog != nullptr) {
        HWND dialog = SourceDialog;
        SourceDialog = nullptr;
        DestroyWindow(dialog);
    }
    DestroyCompanionWindow();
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

void NotifyXferReady() {
    WriteSourceLog(kLogNotifyXferReady);
    SourceState = kStateXferReady;
    SendToSourceManager(MSG_XFERREADY);
}

void CloseDSReq() { SendToSourceManager(MSG_CLOSEDSREQ); }
