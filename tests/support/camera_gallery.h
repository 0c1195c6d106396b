// The Camera button's request in the source's window, as the in-process tests and benchmarks
// start their camera sessions: connection, gallery, thumbnails.
#pragma once

#include <windows.h>

#include "../../ui/requests_win32.h"
#include "../../ui/ui_win32.h"

namespace inprocess {

// Presses Camera and runs the application's loop by `pump` until the camera's gallery has
// arrived and its thumbnails are loaded (the request idle again), for at most `limitMs`; the
// pictures in the gallery, 0 without a window.
template <typename PumpFor>
int LoadCameraGallery(PumpFor pump, DWORD limitMs) {
    StartRequest(kButtonCamera);
    const DWORD start = GetTickCount();
    do pump(100);
    while (Dialog != nullptr && (ModuleUi.PendingRequest != kRequestIdle || Dialog->PictureCount == 0) &&
           GetTickCount() - start < 60000);
    pump(500);
    while (ModuleUi.PendingRequest != kRequestIdle && GetTickCount() - start < limitMs) pump(100);
    return Dialog != nullptr ? Dialog->PictureCount : 0;
}

}  // namespace inprocess
