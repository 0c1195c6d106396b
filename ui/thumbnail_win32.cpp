/*
 * Builds one gallery picture's thumbnail on demand, synchronously and on the shared main window
 * state. It takes over the pending request, shows progress, gathers the display's settings into a
 * ThumbnailSetup for BuildThumbnail, then hands the request state back. An index outside the
 * gallery, or no main window record, returns before anything changes.
 */
#include "thumbnail_win32.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "../pictures/palette_win32.h"
#include "../pictures/image_library.h"
#include "../pictures/thumbnail.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "ui_win32.h"

namespace {

constexpr UINT kBitmapSoundLengthStrip = 1284;

}  // namespace

void LoadThumbnail(int16_t index) {
    if (Dialog == nullptr || index < 0 || index >= Dialog->PictureCount) return;
    PictureRecord* record = &Dialog->Pictures[index];
    // A page drawn while acquiring must not end the acquisition's request.
    const auto interrupted = MainWindow.PendingRequest;
    MainWindow.PollState = 0;
    MainWindow.PendingRequest = kRequestThumbnails;
    // Set before the build, so a cell drawn before it ends already finds the flag set.
    record->thumbnailLoaded = 1;

    Dialog->StatusText[0] = 0;
    LoadStringA(ModuleInstance, IDS_STATUS_LOADING_GALLERY, Dialog->StatusText, kUiPathSize);
    ShowStatus(ThumbnailProgressStep(index, Dialog->TopRow));
    if (SourceDialog != nullptr) {
        DrawSkinBitmap(SourceDialog, kBitmapHeaderStrip, 142, 25, SRCCOPY);
        DrawSkinBitmap(SourceDialog, kBitmapSoundLengthStrip, 259, 401, SRCCOPY);
    }

    // The dither tables are taken from the resources for each thumbnail.
    uint8_t* table = nullptr;
    // The table stays null on a non-palette display, or when allocation or loading fails; the
    // build still runs.
    if (MainWindow.PaletteDisplay) {
        table = new (std::nothrow) uint8_t[kDitherTableSize];
        if (table != nullptr && !LoadDitherTable(table)) {
            delete[] table;
            table = nullptr;
        }
    }
    const ThumbnailSetup setup{Dialog->LandscapeHeader,
                               Dialog->PortraitHeader,
                               MainWindow.PaletteDisplay,
                               table,
                               (Dialog->SourceFlags & kSourceFlagsSecond) != 0,
                               MainWindow.WorkingFiles[kWorkingTmp],
                               MainWindow.WorkingFiles[kWorkingTmp],
                               ReadThumbnailModel};
    BuildThumbnail(record, setup);
    // Freed only now because setup carries the pointer; deleting null does nothing.
    delete[] table;

    PurgeInput();
    // Only an acquisition is resumed: 0 stays 0, while 12 becomes -1.
    MainWindow.PendingRequest = interrupted == kRequestAcquire ? kRequestAcquire : kRequestIdle;
    MainWindow.PollState = 1;
}
