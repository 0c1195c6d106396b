// Acquisition on the main window: the Acquire command, its steps and the end of an acquisition.
// Each step follows the end of the one before (the application's end of the transfer, or a step
// that announced nothing) through a posted kStepEndedMessage; the acquisition timer is the
// fallback for a step that could not run then (a message box open, the application still busy).
#include "acquire_win32.h"

#include <windows.h>

#include "acquire_pending.h"
#include "../pictures/finish.h"
#include "../resources/resource.h"
#include "../source/companion.h"
#include "../source/frame_win32.h"
#include "sound.h"
#include "sound_win32.h"
#include "requests_win32.h"
#include "thumbnail_win32.h"
#include "ui_win32.h"

namespace {

constexpr UINT kAcquirePeriod = 1000;
constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;

// True while a step runs: the Source Manager may call back into the source from inside it.
bool StepRunning = false;
// The acquisition reads from the camera: it ends once the camera connection has ended, even
// when the poll that ended it has given the window another storage mode.
bool FromCamera = false;

bool Companion() { return CompanionAttached != 0; }

void SetStatusText(UINT id, int16_t index) {
    if (Dialog == nullptr) return;
    char prefix[kPathSize] = {};
    LoadStringA(ModuleInstance, id, prefix, sizeof prefix);
    PictureStatusText(Dialog->StatusText, sizeof Dialog->StatusText, prefix, index);
}

void DrawEmptyStatus() { DrawEmptyStatusStrip(SourceDialog); }

void ShowRotationStatus(int16_t index) {
    SetStatusText(IDS_STATUS_ROTATING_PICTURE, index);
    ShowStatus(-1);
}
void ShowProcessingStatus(int16_t index) {
    SetStatusText(IDS_STATUS_PROCESSING_PICTURE, index);
    ShowStatus(0);
}

// What the finishing step needs of the window for picture `index`.
FinishContext FinishingContext(int16_t index) {
    FinishContext context{};
    if (Dialog != nullptr && index >= 0 && index < Dialog->PictureCount) context.record = &Dialog->Pictures[index];
    context.companionThumbnail = Companion() && AcquiredSoundOnly == 0;
    context.thumbnailWorkFile = ModuleUi.WorkingFiles[kWorkingThu];
    context.thumbnailCache = CameraThumbnailCache();
    context.rotationStatus = ShowRotationStatus;
    context.rotationDone = DrawEmptyStatus;
    return context;
}

// The next step once the current message has returned, without waiting for the timer.
void GoOnAtOnce() {
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, kStepEndedMessage, 0, 0);
}

// The end of an acquisition: the timer killed, a stop reported, queued input dropped.
void FinishAcquisition() {
    if (ModuleUi.AcquireTimer != 0 && SourceDialog != nullptr) KillTimer(SourceDialog, ModuleUi.AcquireTimer);
    ModuleUi.AcquireTimer = 0;
    DrawEmptyStatus();
    if (!ModuleUi.OperationRunning) ShowRequestMessage(SourceDialog, IDS_ACQUISITION_TERMINATED, kError);
    ProgressShown = false;
    ModuleUi.OperationRunning = false;
    PurgeInput();
    ModuleUi.PendingRequest = kRequestIdle;
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, WM_PAINT, 0, 0);
}

// One step, once the source is ready for it: the next selected picture staged and announced, or
// the end of the acquisition.
void RunAcquireStep() {
    const bool companion = Companion();
    AcquireIndex = static_cast<int16_t>(
        NextAcquireIndex(Dialog->Pictures, Dialog->PictureCount, AcquireIndex, Dialog->SelEnd, companion));
    const int end = Dialog->SelEnd < Dialog->PictureCount ? Dialog->SelEnd : Dialog->PictureCount;
    if (AcquireIndex >= end || !ModuleUi.OperationRunning ||
        ((FromCamera || StorageMode == kStorageCamera) && ModuleUi.PollTimer == 0)) {
        FinishAcquisition();
        return;
    }
    const int16_t index = AcquireIndex;
    ShowStopButton();
    SetStatusText(IDS_STATUS_LOADING_PICTURE, index);
    ShowStatus(0);

    int16_t status = -1;
    AcquiredSoundOnly = 0;
    AcquiredHasSound = 0;
    const PictureRecord& record = Dialog->Pictures[index];
    if (record.pictureName[0] == '\0') {
        status = StageSoundOnlyEntry(index);
    } else {
        if (record.soundCount > 0) AcquiredHasSound = 1;
        StageRoute route{};
        route.srcPath = ModuleUi.WorkingFiles[kWorkingSrc];
        route.dstPath = ModuleUi.WorkingFiles[kWorkingDst];
        route.libraryRoute = (Dialog->SourceFlags & kSourceFlagsSecond) != 0;
        route.companion = companion;
        route.processing = ShowProcessingStatus;
        route.fillPropertyTexts = FillPropertyTexts;
        route.loadSoundMemos = LoadCompanionSoundMemos;
        route.libraryConvert = RunLibraryRoute;
        status = DownloadAndStage(record, index, route);
    }
    if (Dialog == nullptr) return;

    HideStopButton();
    DrawEmptyStatus();
    bool announced = false;
    if (ModuleUi.OperationRunning) {
        if (status == 0) {
            FinishStagedImage(index, ModuleUi.WorkingFiles[kWorkingDst], FinishingContext(index));
            NotifyXferReady();
            announced = true;
        } else {
            ShowRequestMessage(SourceDialog, IDS_PICTURE_CORRUPT, kError);
            // A camera that stopped answering is found by the poll before the next picture is
            // tried; the next step then ends the acquisition.
            if (FromCamera && ModuleUi.PollTimer != 0 && SourceDialog != nullptr) {
                ModuleUi.PollState = kPollIdle;
                SendMessageA(SourceDialog, WM_TIMER, kPollTimerId, 0);
                ModuleUi.PollState = kPollBusy;
            }
        }
    }
    AcquireIndex = static_cast<int16_t>(index + 1);
    // Nothing announced (a failed or stopped picture): the next step, or the end, follows at
    // once. An announced picture's next step follows the application's end of its transfer.
    if (!announced && ModuleUi.AcquireTimer != 0) GoOnAtOnce();
}

}  // namespace

bool WindowProgressShown() { return ProgressShown && (ModuleUi.AcquireTimer != 0 || SoundMemoLoading()); }

void StartAcquisition() {
    if (Dialog == nullptr || SourceDialog == nullptr) return;
    ModuleUi.PendingRequest = kRequestAcquire;
    if (SoundMemo.owner != -1 || SoundMemo.names != nullptr) FreeSoundMemo();
    const uint16_t refusal = AcquisitionRefusal(Dialog->Pictures, Dialog->PictureCount, Dialog->SelFirst,
                                                Dialog->SelEnd, Dialog->CurrentPicture, Companion());
    if (refusal != 0) {
        ShowRequestMessage(SourceDialog, refusal, kError);
        ModuleUi.PendingRequest = kRequestIdle;
        return;
    }
    FromCamera = StorageMode == kStorageCamera;
    AcquireIndex = Dialog->SelFirst;
    ProgressShown = true;
    ModuleUi.OperationRunning = true;
    ModuleUi.AcquireTimer = SetTimer(SourceDialog, kAcquireTimerId, kAcquirePeriod, nullptr);
    // Without a timer nothing would ever end the acquisition.
    if (ModuleUi.AcquireTimer == 0) FinishAcquisition();
    else GoOnAtOnce();
}

void AdvanceAcquisition() {
    if (Dialog == nullptr || ModuleUi.AcquireTimer == 0 || StepRunning) return;
    ModuleUi.PollState = kPollBusy;
    if (SourceState == kStateEnabled && !SourceBusy) {
        StepRunning = true;
        RunAcquireStep();
        StepRunning = false;
    }
    ModuleUi.PollState = kPollIdle;
}
