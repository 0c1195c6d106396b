// The user interface's table for the camera layer, and the calls through it.
#include "camera_ui.h"

CameraUiCallbacks CameraUi = {};

namespace {
// Depth of the QuietProgress scopes alive.
int QuietDepth = 0;
}  // namespace

void SetCameraUiCallbacks(const CameraUiCallbacks& callbacks) { CameraUi = callbacks; }

void ClearCameraUiCallbacks() { CameraUi = {}; }

void CameraShowProgress(int16_t step) {
    if (CameraUi.showProgress != nullptr) CameraUi.showProgress(step);
}

void CameraReportStatus(const StatusRecord* record) {
    if (CameraUi.reportStatus != nullptr) CameraUi.reportStatus(record);
}

bool CameraProgressShown() { return QuietDepth == 0 && CameraUi.progressShown != nullptr && CameraUi.progressShown(); }

bool CameraOperationRunning() { return CameraUi.operationRunning == nullptr || CameraUi.operationRunning(); }

bool CameraKeepWaiting() { return CameraUi.waitForLine == nullptr || CameraUi.waitForLine(); }

QuietProgress::QuietProgress() { ++QuietDepth; }

QuietProgress::~QuietProgress() { --QuietDepth; }
