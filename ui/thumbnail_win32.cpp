#include "thumbnail_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <new>

#include "../pictures/palette_win32.h"
#include "../pictures/image_library.h"
#include "../pictures/thumbnail.h"
#include "../pictures/thumbnail_cache_win32.h"
#include "../camera/commands.h"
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

constexpr UINT kCheckPeriod = 20;

ThumbnailCache CameraCache{0, FindCachedThumbnail, KeepCachedThumbnail, DropCachedThumbnail};

// A thumbnail drawn from its cached entry whose file's size the camera has not been asked yet.
struct SizeCheck {
    int16_t index;
    std::string path;
    uint32_t timeHigh, timeLow, size;
};
std::vector<SizeCheck> SizeChecks;

std::string ThumbnailPathOf(const PictureRecord& record) {
    char path[kPathSize + kPictureNameSize];
    ThumbnailPath(record, path, sizeof path);
    return path;
}

// One check per tick while the camera's line is free: the file's size as the camera gives it now.
// An entry kept with another size goes, and the cell is loaded and drawn again from the camera.
void CheckNextSize(HWND window, UINT_PTR id) {
    if (SizeChecks.empty() || Dialog == nullptr) {
        SizeChecks.clear();
        KillTimer(window, id);
        return;
    }
    if (ModuleUi.PendingRequest != kRequestIdle || ModuleUi.PollState != kPollIdle || SourceBusy ||
        ModuleUi.OpenChildDialog != nullptr || StorageMode != kStorageCamera)
        return;
    const SizeCheck check = SizeChecks.front();
    SizeChecks.erase(SizeChecks.begin());
    if (check.index >= Dialog->PictureCount) return;
    PictureRecord& record = Dialog->Pictures[check.index];
    // The gallery may have changed since the cell was drawn.
    if (!record.thumbnailLoaded || record.timeKeyHigh != check.timeHigh || record.timeKeyLow != check.timeLow ||
        ThumbnailPathOf(record) != check.path)
        return;
    ModuleUi.PollState = kPollBusy;
    FileHandle file = 0;
    uint32_t size = 0;
    const bool opened = FileOpen(check.path.c_str(), FILE_MODE_READ, &file) == 0 && file >= 0;
    const bool sized = opened && FileSize(file, &size) == 0 && size > 0;
    const bool answered = CameraAnswered();
    FileClose(file);
    ModuleUi.PollState = kPollIdle;
    // A camera that stopped answering keeps its cells: the poll reports it.
    if ((sized && size == check.size) || !answered) return;
    DropCachedThumbnail(CameraModelCode, check.path.c_str());
    record.thumbnailLoaded = 0;
    DrawCell(check.index);
    // As after a page: the status strip emptied and the header line drawn again over the loading's.
    DrawEmptyStatusStrip(SourceDialog);
    DrawHeaderLine();
}

void CALLBACK CheckCachedSizes(HWND window, UINT, UINT_PTR id, DWORD) {
    try {
        CheckNextSize(window, id);
    } catch (...) {
        SizeChecks.clear();
        KillTimer(window, id);
    }
}

}  // namespace

void LoadThumbnail(int16_t index) {
    if (Dialog == nullptr || index < 0 || index >= Dialog->PictureCount) return;
    PictureRecord* record = &Dialog->Pictures[index];
    // A page drawn while acquiring must not end the acquisition's request.
    const auto interrupted = ModuleUi.PendingRequest;
    ModuleUi.PollState = kPollBusy;
    ModuleUi.PendingRequest = kRequestThumbnails;
    record->thumbnailLoaded = 1;

    Dialog->StatusText[0] = 0;
    LoadStringA(ModuleInstance, IDS_STATUS_LOADING_GALLERY, Dialog->StatusText, kPathSize);
    ShowStatus(ThumbnailProgressStep(index, Dialog->TopRow));
    if (SourceDialog != nullptr) {
        DrawSkinBitmap(SourceDialog, kBitmapHeaderStrip, 142, 25, SRCCOPY);
        DrawSkinBitmap(SourceDialog, kBitmapSoundLengthStrip, 259, 401, SRCCOPY);
    }

    // The dither tables are taken from the resources for each thumbnail.
    uint8_t* table = nullptr;
    if (ModuleUi.PaletteDisplay) {
        table = new (std::nothrow) uint8_t[kDitherTableSize];
        if (table != nullptr && !LoadDitherTable(table)) {
            delete[] table;
            table = nullptr;
        }
    }
    uint32_t unconfirmed = 0;
    const ThumbnailSetup setup{Dialog->LandscapeHeader,
                               Dialog->PortraitHeader,
                               ModuleUi.PaletteDisplay,
                               table,
                               (Dialog->SourceFlags & kSourceFlagsSecond) != 0,
                               ModuleUi.WorkingFiles[kWorkingTmp],
                               ModuleUi.WorkingFiles[kWorkingTmp],
                               ReadThumbnailModel,
                               CameraThumbnailCache(),
                               &unconfirmed};
    BuildThumbnail(record, setup);
    delete[] table;
    if (unconfirmed != 0 && SourceDialog != nullptr) {
        SizeChecks.push_back({index, ThumbnailPathOf(*record), record->timeKeyHigh, record->timeKeyLow, unconfirmed});
        SetTimer(SourceDialog, kThumbnailCheckTimerId, kCheckPeriod, CheckCachedSizes);
    }

    PurgeInput();
    ModuleUi.PendingRequest = interrupted == kRequestAcquire ? kRequestAcquire : kRequestIdle;
    ModuleUi.PollState = kPollIdle;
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
    for (int i = 0; i < count; ++i)
        if (pictures[i].thumbnailName[0] != 0) DropCachedThumbnail(CameraModelCode, ThumbnailPathOf(pictures[i]).c_str());
}
