// Deleting marked pictures when the gallery is left, and Erase All, through the file operations
// of the storage the gallery came from.
#include "../camera/commands.h"
#include "../camera/files.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "sound.h"
#include "delete.h"
#include "dialog_parts_win32.h"
#include "delete_win32.h"
#include "sound_win32.h"
#include "profile_dialog_win32.h"
#include "requests_win32.h"
#include "thumbnail_win32.h"
#include "ui_win32.h"

namespace {

constexpr UINT kQuestion = MB_OKCANCEL | MB_ICONINFORMATION;
// Erasing cannot be undone: the question warns, and Enter answers Cancel.
constexpr UINT kEraseAllQuestion = MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2;
constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;
constexpr UINT kEraseQuestion = 48;
constexpr UINT kEraseError = 42;


int16_t DeleteThroughFileOperations(const char* path) {
    ForgetCachedThumbnail(path);
    return FileDelete(path);
}
void DrawEraseProgress(int step) { ShowProgress(step); }

// While a source or camera information request or the camera information dialog holds the
// storage mode, the gallery's own is the saved one; an acquisition or any other request leaves
// the gallery's mode where it is.
int GalleryStorageMode() {
    if (RequestHoldsStorageMode() || (ProfileDialog != nullptr && ModuleUi.OpenChildDialog == ProfileDialog))
        return ModuleUi.SavedStorageMode;
    return StorageMode;
}

}  // namespace

int DeleteMarkedPictures(UINT questionId, UINT errorId) {
    if (Dialog == nullptr) return 1;
    ModuleUi.PollState = kPollBusy;
    SetWaitCursor();
    int result = 1;
    const int count = Dialog->PictureCount < 0 ? 0 : Dialog->PictureCount;
    if (AnyMarked(Dialog->Pictures, count)) {
        result = 0;
        if (ShowRequestMessage(SourceDialog, questionId, kQuestion) == IDOK && Dialog != nullptr) {
            const int mode = StorageMode;
            StorageMode = GalleryStorageMode();
            result = DeleteMarkedFiles(Dialog->Pictures, count, DeleteThroughFileOperations);
            StorageMode = mode;
            if (result == 0) ShowRequestMessage(SourceDialog, errorId, kError);
            ClearGallery();
            UpdateButtons();
        }
    }
    SetArrowCursor();
    ModuleUi.PollState = kPollIdle;
    return result;
}

void EraseAllPictures() {
    if (Dialog == nullptr || SourceDialog == nullptr || Dialog->GalleryFixed) return;
    ModuleUi.PendingRequest = kRequestErase;
    ModuleUi.PollState = kPollBusy;
    if (ShowRequestMessage(SourceDialog, kEraseQuestion, kEraseAllQuestion) == IDOK && Dialog != nullptr) {
        SetWaitCursor();
        Dialog->StatusText[0] = '\0';
        LoadStringA(ModuleInstance, IDS_STATUS_ERASING, Dialog->StatusText, kPathSize);
        ShowStatus(-1);
        int result = 0;
        if (SoundMemo.owner != -1) FreeSoundMemo();
        if (StorageMode != 0) {
            int32_t count = Dialog->PictureCount;
            ForgetGalleryThumbnails(Dialog->Pictures, Dialog->PictureCount);
            result = ErasePictures(&count);
        } else {
            result = EraseGalleryFiles(Dialog->Pictures, Dialog->PictureCount, DeleteThroughFileOperations,
                                       DrawEraseProgress);
        }
        if (result != 0) ShowRequestMessage(SourceDialog, kEraseError, kError);
        if (Dialog != nullptr) {
            ClearGallery();
            Dialog->FocusedButton = kButtonExit;
            UpdateButtons();
        }
        SetArrowCursor();
    }
    PurgeInput();
    ModuleUi.PollState = kPollIdle;
    ModuleUi.PendingRequest = kRequestIdle;
}
