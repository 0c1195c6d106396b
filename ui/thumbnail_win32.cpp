#include "thumbnail_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "../pictures/palette_win32.h"
#include "../pictures/image_library.h"
#include "../pictures/thumbnail.h"
#include "../pictures/thumbnail_cache_win32.h"
#include "../camera/connection.h"
#include "../camera/files.h"
#include "../capabilities/settings_win32.h"
#include "../resources/resource.h"
#include "../source/frame_win32.h"
#include "ui_win32.h"

namespace {

constexpr UINT kBitmapSoundLengthStrip = 1284;
constexpr char kCacheSection[] = "Thumbnail Cache";
constexpr int32_t kDefaultCacheKilobytes = static_cast<int32_t>(kDefaultCacheBound / 1024);
// The largest bound the setting may give: 1 GB.
constexpr int32_t kMaxCacheKilobytes = 1024 * 1024;

ThumbnailCache CameraCache{0, FindCachedThumbnail, KeepCachedThumbnail, DropCachedThumbnail};

}  // namespace

void LoadThumbnail(int16_t index) {
    if (Dialog == nullptr || index < 0 || index >= Dialog->PictureCount) return;
    PictureRecord* record = &Dialog->Pictures[index];
    // A page drawn while acquiring must not end the acquisition's request.
    const auto interrupted = MainWindow.PendingRequest;
    MainWindow.PollState = 0;
    MainWindow.PendingRequest = kRequestThumbnails;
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
                               ReadThumbnailModel,
                               CameraThumbnailCache()};
    BuildThumbnail(record, setup);
    delete[] table;

    PurgeInput();
    MainWindow.PendingRequest = interrupted == kRequestAcquire ? kRequestAcquire : kRequestIdle;
    MainWindow.PollState = 1;
}

const ThumbnailCache* CameraThumbnailCache() {
    if (StorageMode != kStorageCamera || ReadControlInt(kCacheSection, "Enabled", 1) == 0) return nullptr;
    int32_t kilobytes = ReadControlInt(kCacheSection, "SizeKB", kDefaultCacheKilobytes);
    if (kilobytes < 0 || kilobytes > kMaxCacheKilobytes) kilobytes = kDefaultCacheKilobytes;
    ThumbnailCacheBound = static_cast<uint64_t>(kilobytes) * 1024;
    CameraCache.model = CameraModelCode;
    return &CameraCache;
}

void ForgetCachedThumbnail(const char* path) {
    if (StorageMode == kStorageCamera) DropCachedThumbnail(CameraModelCode, path);
}

void ForgetGalleryThumbnails(const PictureRecord* pictures, int count) {
    if (StorageMode != kStorageCamera || pictures == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const PictureRecord& record = pictures[i];
        if (record.thumbnailName[0] == 0) continue;
        char path[kPictureFolderSize + kPictureNameSize];
        snprintf(path, sizeof path, "%.*s%.*s", static_cast<int>(sizeof record.folder), record.folder,
                 static_cast<int>(sizeof record.thumbnailName), record.thumbnailName);
        DropCachedThumbnail(CameraModelCode, path);
    }
}
