// Camera requests and supervision: the pending request one step per paint, the checks after a
// connection, the camera status poll and the COM port setting.
#include "requests_win32.h"

#include <cstdio>
#include <cstring>

#include "../capabilities/settings_win32.h"
#include "../gallery/gallery.h"
#include "gallery_load_win32.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "dialogs_win32.h"
#include "profile_dialog_win32.h"
#include "ui_win32.h"


namespace {

constexpr UINT kPollPeriod = 2000;
// The questions asked before a change of image source about pictures marked for deletion.
constexpr UINT kDeleteBeforeSourceQuestion = 50;
constexpr UINT kDeleteBeforeSourceError = 44;
constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;

void ResetCaption() { LoadUiText(IDS_CAPTION, ModuleUi.CaptionText, kPathSize); }

// Probes the port and connects the camera on it; a failed connection is closed again.
bool ConnectOn(int16_t port) {
    if (LinkProbe(port) != 0) return false;
    if (ConnectCamera(port) == 0) return true;
    DisconnectCamera();
    return false;
}

// True when the folder exists on the camera's card: a listing of it opens.
bool CameraFolderExists(const char* path) {
    ListingHandle listing = 0;
    if (ListOpen(path, &listing) != 0) return false;
    ListClose(listing);
    return true;
}

void GiveUpCamera(bool queryFailed);

// A camera of another edition: the user is told which camera this driver is for and the log says
// what the camera reported; then the poll, ticked at once, closes the source.
void RefuseCameraOfAnotherEdition() {
    char line[192];
    std::snprintf(line, sizeof line,
                  "Camera: the camera on COM%d reports model code 0x%lX, not 0x%lX of this edition (%s)\r\n",
                  ModuleUi.PortNumber, static_cast<unsigned long>(CameraModelCode),
                  static_cast<unsigned long>(EditionModelCode), SourceIdentity.ProductName);
    WriteSourceLog(line);
    char format[256];
    LoadUiText(IDS_OTHER_EDITION_CAMERA, format, sizeof format);
    char text[512];
    std::snprintf(text, sizeof text, format, ModuleUi.PortNumber, SourceIdentity.ProductName,
                  SourceIdentity.ProductName);
    SourceMessageBox(SourceDialog, text, ModuleUi.CaptionText, kError);
    ModuleUi.PollState = kPollWrongModel;
    ModuleUi.PendingRequest = kRequestIdle;
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, WM_TIMER, kPollTimerId, 0);
}

// Request 17 after the checks: the card's root and size, the gallery choice and the load.
// False when the folder dialog was opened and the request waits for it. "No card" is the
// camera's answer; a query whose exchange failed has lost the camera.
bool RunCameraSourceStep() {
    if (Dialog->SourceFlags & kSourceFlagsProbed) {
        LoadGallery();
        return true;
    }
    Dialog->SourceFlags |= kSourceFlagsProbed;
    CatalogRoot[0] = '\0';
    char root[kCatalogRootSize] = {};
    if (QueryStorageRoot(root) != 0) {
        if (!CameraAnswered()) GiveUpCamera(true);
        return true;
    }
    root[kCatalogRootSize - 1] = '\0';
    CameraCatalogRoot(root, CatalogRoot);
    uint32_t size = 0, second = 0;
    if (QueryStorageSize(CatalogRoot, &size, &second) != 0) {
        if (!CameraAnswered()) {
            GiveUpCamera(true);
            return true;
        }
        ResetCaption();
        ShowRequestMessage(SourceDialog, IDS_NO_CARD, kError);
        return true;
    }
    if (DualGalleryFlag) {
        char path[kCatalogRootSize + 16];
        lstrcpynA(path, CatalogRoot, kCatalogRootSize);
        lstrcatA(path, kFirstGalleryFolder);
        const bool first = CameraFolderExists(path);
        lstrcpynA(path, CatalogRoot, kCatalogRootSize);
        lstrcatA(path, kSecondGalleryFolder);
        const bool second = CameraFolderExists(path);
        if (second) Dialog->SourceFlags |= kSourceFlagsSecond;
        if (first && second) {
            PurgeInput();
            OpenFolderDialog();
            return false;
        }
    }
    LoadGallery();
    return true;
}

// Request 18: the gallery choice, the drive choice and the load, one dialog at a time.
void RunDiskStep() {
    if (!(Dialog->SourceFlags & kSourceFlagsProbed)) {
        Dialog->SourceFlags |= kSourceFlagsProbed;
        if (DualGalleryFlag) Dialog->SourceFlags = ProbeGalleries();
        if (Dialog->SourceFlags & kSourceFlagsBoth) {
            PurgeInput();
            OpenFolderDialog();
            return;
        }
    }
    if (CatalogRoot[0] == '\0') {
        Dialog->SourceCount = static_cast<int16_t>(ScanSources(Dialog->SourceFlags, Dialog->SourceList,
                                                               &Dialog->SamplesIndex));
        if (Dialog->SourceCount > 1) {
            PurgeInput();
            OpenPictureSourceDialog();
            return;
        }
    }
    LoadGallery();
    ModuleUi.PollState = kPollIdle;
    ModuleUi.PendingRequest = kRequestIdle;
}

// Requests 16 and 17: connect on the stored port, or ask for a port; with a connection, go on.
void RunCameraStep() {
    LoadUiText(IDS_STATUS_CONNECTING, Dialog->StatusText, kPathSize);
    ShowStatus(-1);
    if (ModuleUi.PollTimer != 0) {
        ContinueCameraRequest();
        return;
    }
    ModuleUi.PollTimer = SetTimer(SourceDialog, kPollTimerId, kPollPeriod, nullptr);
    ModuleUi.PortNumber = ReadPortNumber();
    if (ConnectOn(ModuleUi.PortNumber)) {
        WritePortNumber(ModuleUi.PortNumber);
        ContinueCameraRequest();
        return;
    }
    PurgeInput();
    OpenPortDialog();
}

// The poll's end of a connection: closed without the closing packet, the user told, the
// request ended and a camera gallery cleared.
void GiveUpCamera(bool queryFailed) {
    if (ModuleUi.PollTimer != 0 && SourceDialog != nullptr) KillTimer(SourceDialog, ModuleUi.PollTimer);
    ModuleUi.PollTimer = 0;
    SetLinkError(1);
    DisconnectCamera();
    SetLinkError(0);
    if (queryFailed) ShowRequestMessage(SourceDialog, IDS_CAMERA_LOST, kError);
    if (ModuleUi.OpenChildDialog != nullptr) SendMessageA(ModuleUi.OpenChildDialog, WM_CLOSE, 0, 0);
    if (Dialog == nullptr) return;
    // Only a source request saved the mode it replaced; an acquisition from the camera keeps
    // camera mode, so that the lost camera's gallery is cleared below.
    if (RequestHoldsStorageMode()) {
        StorageMode = ModuleUi.SavedStorageMode;
        Dialog->SourceFlags = Dialog->SavedSourceFlags;
    }
    if (StorageMode == kStorageCamera) {
        ResetCaption();
        ClearGallery();
        UpdateButtons();
    }
}

}  // namespace

bool RequestHoldsStorageMode() {
    return ModuleUi.PendingRequest == kRequestCameraInfo || ModuleUi.PendingRequest == kRequestCameraSource ||
           ModuleUi.PendingRequest == kRequestDiskSource;
}

void ReportTrialStatus(const StatusRecord* record) {
    const uint16_t id = record != nullptr ? CameraStatusMessage(*record) : 0;
    if (id != 0) ShowRequestMessage(SourceDialog, id, kError);
}

int ShowRequestMessage(HWND owner, UINT stringId, UINT flags) {
    char text[512] = {};
    LoadStringA(ModuleInstance, stringId, text, sizeof text);
    return SourceMessageBox(owner, text, ModuleUi.CaptionText, flags);
}

int16_t ReadPortNumber() {
    constexpr size_t kSettingSize = 32;
    return PortNumberFromSetting(ReadControlText(SourceIdentity.ProductName, "Com", "", kSettingSize).c_str());
}

void WritePortNumber(int16_t port) {
    char text[8] = {};
    FormatNumber(text, port);
    WriteControlText(SourceIdentity.ProductName, "Com", text);
}

void StartRequest(int16_t button) {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    if (button == kButtonCameraInfo) {
        ModuleUi.SavedStorageMode = StorageMode;
        StorageMode = kStorageCamera;
        ModuleUi.PendingRequest = kRequestCameraInfo;
        PostMessageA(SourceDialog, WM_PAINT, 0, 0);
        return;
    }
    if (button != kButtonCamera && button != kButtonPC) return;
    if (DeleteMarkedPictures(kDeleteBeforeSourceQuestion, kDeleteBeforeSourceError) == 0) return;
    ModuleUi.SavedStorageMode = StorageMode;
    StorageMode = button == kButtonCamera ? kStorageCamera : kStorageLocal;
    Dialog->SavedSourceFlags = Dialog->SourceFlags;
    Dialog->SourceFlags = 0;
    CatalogRoot[0] = '\0';
    ModuleUi.PendingRequest = button == kButtonCamera ? kRequestCameraSource : kRequestDiskSource;
    PostMessageA(SourceDialog, WM_PAINT, 0, 0);
}

void RunPendingRequest() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    ModuleUi.PollState = kPollBusy;
    SetWaitCursor();
    switch (ModuleUi.PendingRequest) {
        case kRequestCameraInfo:
        case kRequestCameraSource: RunCameraStep(); break;
        case kRequestDiskSource:
            RunDiskStep();
            if (ModuleUi.OpenChildDialog != nullptr) return;  // the wait cursor stays while the dialog asks
            break;
        default: break;
    }
    if (Dialog == nullptr) return;
    UpdateButtons();
    SetArrowCursor();
}

void ContinueCameraRequest() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    if (!CameraModelAccepted(CameraModelCode, EditionModelCode)) {
        RefuseCameraOfAnotherEdition();
        return;
    }
    ModuleUi.PollState = kPollIdle;
    SendMessageA(SourceDialog, WM_TIMER, kPollTimerId, 0);
    ModuleUi.PollState = kPollBusy;
    if (Dialog == nullptr) return;

    // A poll that gave the connection up leaves nothing to ask the camera; a power query whose
    // exchange failed gives it up the same way.
    int32_t power = 0;
    bool profileOpen = false;
    const int16_t powerResult = ModuleUi.PollTimer != 0 ? QueryPowerState(&power) : int16_t{-1};
    if (ModuleUi.PollTimer != 0 && powerResult != 0 && !CameraAnswered()) GiveUpCamera(true);
    if (ModuleUi.PollTimer != 0 && powerResult == 0) {
        if (power == 2) {
            ShowRequestMessage(SourceDialog, IDS_BATTERY_EMPTY, kError);
        } else if (ModuleUi.PendingRequest == kRequestCameraInfo) {
            PurgeInput();
            profileOpen = OpenProfileDialog() != nullptr;
            DrawEmptyStatusStrip(SourceDialog);
        } else if (ModuleUi.PendingRequest == kRequestCameraSource) {
            if (!RunCameraSourceStep()) return;
        }
    }
    // The camera information dialog gives the storage mode back when it closes; a request that
    // ends without it gives it back here, so the gallery shown keeps its own storage.
    if (ModuleUi.PendingRequest == kRequestCameraInfo && !profileOpen) StorageMode = ModuleUi.SavedStorageMode;
    ModuleUi.PollState = kPollIdle;
    ModuleUi.PendingRequest = kRequestIdle;
}

void CameraPoll() {
    switch (PollActionFor(ModuleUi.PollState)) {
        case PollAction::Skip: return;
        case PollAction::CloseSource: {
            HWND window = SourceDialog;
            CloseDSReq();
            if (window != nullptr && IsWindow(window)) DestroyWindow(window);
            return;
        }
        case PollAction::QueryStatus: break;
    }
    ModuleUi.PollState = kPollBusy;
    CameraStatus = StatusRecord{};
    const int16_t result = QueryStatus(&CameraStatus);
    const bool shown = result == 0 && ReportCameraStatus() == 1;
    if (PollGivesUp(result, shown)) GiveUpCamera(result != 0);
    ModuleUi.PollState = kPollIdle;
}

int ReportCameraStatus() {
    const uint16_t id = CameraStatusMessage(CameraStatus);
    if (id == 0) return 0;
    ShowRequestMessage(SourceDialog, id, kError);
    return 1;
}
