#include "thumbnail_win32.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "../ui/ui_win32.h"
#include "../pictures/palette_win32.h"
#include "../pictures/thumbnail.h"

namespace {

constexpr UINT kBitmapSoundLengthStrip = 1284;

}  // namespace

void LoadThumbnail(int16_t index) {
    if (Dialog == nullptr || index < 0 || index >= Dialog->PictureCount) return;
    PictureRecord* record = &Dialog->Pictures[index];
    // A page drawn while acquiring must not end the acquisition's request.
    const auto interrupted = PendingRequest;
    PollState = 0;
    PendingRequest = kRequestThumbnails;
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
    if (PaletteDisplay) {
        table = new (std::nothrow) uint8_t[kDitherTableSize];
        if (table != nullptr && !LoadDitherTable(table)) {
            delete[] table;
            table = nullptr;
        }
    }
    const ThumbnailSetup setup{Dialog->LandscapeHeader, Dialog->PortraitHeader,
                               PaletteDisplay, table, (Dialog->SourceFlags & 1) != 0, WorkingFiles[kWorkingTmp],
                               WorkingFiles[kWorkingTmp]};
    BuildThumbnail(record, setup);
    delete[] table;

    PurgeInput();
    PendingRequest = interrupted == kRequestAcquire ? kRequestAcquire : kRequestIdle;
    PollState = 1;
}
