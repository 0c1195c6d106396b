/*
 * Fills the main window's gallery from the current source. LoadGallery runs the sound memo hook,
 * clears the old records, then loads new ones straight into Dialog->Pictures. The rest of the
 * result arrives in a local GalleryView and is copied to Dialog. An empty source gets a message
 * box instead, and both ways end with a posted repaint.
 */
#include "gallery_load_win32.h"

#include <windows.h>

#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "../ui/ui_win32.h"
#include "../gallery/load.h"

void (*FreeSoundMemoHook)() = nullptr;
void (*SourceLooksHook)(bool diskSource) = nullptr;

namespace {

constexpr int kStatusStripX = 142;
constexpr int kStatusStripY = 5;

struct LoadedTexts {
    char caption[kUiPathSize] = {};
    char camera[kUiPathSize] = {};
    char samples[kUiPathSize] = {};
};

void LoadText(UINT id, char* text) {
    text[0] = 0;
    LoadStringA(ModuleInstance, id, text, kUiPathSize);
}

// The message box of a source without pictures; keys do not reach the window meanwhile.
void ShowNoPictures() {
    char text[512] = {};
    LoadStringA(ModuleInstance, IDS_NO_PICTURES, text, sizeof text);
    // The earlier value is put back, not false, so a caller that was already busy stays busy after
    // the box.
    const bool wasBusy = SourceBusy;
    SourceBusy = true;
    MessageBoxA(SourceDialog, text, CaptionText, MB_OK | MB_ICONEXCLAMATION);
    SourceBusy = wasBusy;
}

}  // namespace

void LoadGallery() {
    if (Dialog == nullptr) return;
    // Has to come before ClearGallery: a memo's owner is a picture index, which means nothing once
    // the records are gone.
    if (FreeSoundMemoHook != nullptr) FreeSoundMemoHook();
    ClearGallery();

    LoadText(IDS_STATUS_CHECKING, Dialog->StatusText);
    ShowStatus(-1);
    LoadedTexts texts;
    LoadText(IDS_CAPTION, texts.caption);
    LoadText(IDS_CAPTION_CAMERA, texts.camera);
    LoadText(IDS_CAPTION_SAMPLES, texts.samples);
    lstrcpynA(CaptionText, texts.caption, kUiPathSize);
    if (SourceLooksHook != nullptr) SourceLooksHook(StorageMode == 0);

    GalleryView view{};
    LoadGalleryRecords(Dialog->Pictures, Dialog->SourceFlags, GalleryTexts{texts.caption, texts.camera, texts.samples},
                       &view);
    lstrcpynA(CaptionText, view.CaptionText, kUiPathSize);
    Dialog->SourcePairFocus = view.SourcePairFocus;
    Dialog->PictureCount = view.PictureCount;
    // Without pictures the view keeps what ClearGallery set, such as CurrentPicture -1 and an
    // empty selection span.
    if (view.PictureCount > 0) {
        Dialog->TopRow = view.TopRow;
        Dialog->LastTopRow = view.LastTopRow;
        Dialog->SelFirst = view.SelFirst;
        Dialog->SelEnd = view.SelEnd;
        Dialog->SelAnchor = view.SelAnchor;
        Dialog->CurrentPicture = view.CurrentPicture;
        Dialog->FocusedButton = view.FocusedButton;
    } else {
        if (SourceDialog != nullptr) DrawSkinBitmap(SourceDialog, kBitmapStatusStrip, kStatusStripX, kStatusStripY, SRCCOPY);
        ShowNoPictures();
    }
    PurgeInput();
    if (SourceDialog != nullptr) PostMessageA(SourceDialog, WM_PAINT, 0, 0);
}
