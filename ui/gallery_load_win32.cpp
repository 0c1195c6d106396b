/*
 * Reloads the main window's gallery in a fixed order: it drops the old sound memo and records,
 * shows a checking status, reads the new records, then copies the resulting view into the shared
 * Dialog state. The old records must be released before LoadGalleryRecords fills the same Pictures
 * array. A posted WM_PAINT finally brings the window up to date.
 */
#include "gallery_load_win32.h"

#include <windows.h>

#include "../gallery/load.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "dialog_parts_win32.h"
#include "sound_win32.h"
#include "requests_win32.h"
#include "ui_win32.h"

namespace {

struct LoadedTexts {
    char caption[kPathSize] = {};
    char camera[kPathSize] = {};
    char samples[kPathSize] = {};
};

}  // namespace

void LoadGallery() {
    if (Dialog == nullptr) return;
    FreeSoundMemo();
    ClearGallery();

    LoadUiText(IDS_STATUS_CHECKING, Dialog->StatusText, kPathSize);
    ShowStatus(-1);
    LoadedTexts texts;
    LoadUiText(IDS_CAPTION, texts.caption, kPathSize);
    LoadUiText(IDS_CAPTION_CAMERA, texts.camera, kPathSize);
    LoadUiText(IDS_CAPTION_SAMPLES, texts.samples, kPathSize);
    // Puts the plain caption in place for the duration of the load; the view's own caption
    // replaces it afterwards.
    lstrcpynA(ModuleUi.CaptionText, texts.caption, kPathSize);
    SetPictureSourceLooks(StorageMode == kStorageLocal);

    GalleryView view{};
    LoadGalleryRecords(Dialog->Pictures, Dialog->SourceFlags, GalleryTexts{texts.caption, texts.camera, texts.samples},
                       &view);
    lstrcpynA(ModuleUi.CaptionText, view.CaptionText, kPathSize);
    Dialog->GalleryFixed = StorageMode == kStorageLocal && IsSamplesFolder(CatalogRoot) ? 1 : 0;
    Dialog->SourcePairFocus = view.SourcePairFocus;
    Dialog->PictureCount = view.PictureCount;
    // Without pictures the view is not copied, so values set by ClearGallery, such as
    // CurrentPicture -1, remain.
    if (view.PictureCount > 0) {
        Dialog->TopRow = view.TopRow;
        Dialog->LastTopRow = view.LastTopRow;
        Dialog->SelFirst = view.SelFirst;
        Dialog->SelEnd = view.SelEnd;
        Dialog->SelAnchor = view.SelAnchor;
        Dialog->CurrentPicture = view.CurrentPicture;
        Dialog->FocusedButton = view.FocusedButton;
    } else {
        DrawEmptyStatusStrip(SourceDialog);
        ShowRequestMessage(SourceDialog, IDS_NO_PICTURES, MB_OK | MB_ICONEXCLAMATION);
    }
    PurgeInput();
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, WM_PAINT, 0, 0);
}
