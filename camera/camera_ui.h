// What the camera layer asks of the user interface while it works: one table, set by the main
// window when it is created and cleared when it is destroyed. Without it nothing is drawn, no
// progress is shown and operations run to their end.
#pragma once

#include <cstdint>

struct StatusRecord;

struct CameraUiCallbacks {
    // Draws progress step 0..21 on the status line.
    void (*showProgress)(int16_t step);
    // Reports the first error condition of a status record as a message.
    void (*reportStatus)(const StatusRecord* record);
    // Whether progress is shown, and whether the operation is still running (Stop not pressed).
    bool (*progressShown)();
    bool (*operationRunning)();
    // Called over and over while the port driver waits for the line (a pause, a read or write
    // that moved nothing), so that the window's thread can keep its windows painted and read its
    // Stop button; false ends the wait at once: the transfer gives PORTERR_TIMEOUT, as a stall
    // would. Null: the driver only waits.
    bool (*waitForLine)();
};

// The table in use; every field may be null.
extern CameraUiCallbacks CameraUi;
void SetCameraUiCallbacks(const CameraUiCallbacks& callbacks);
void ClearCameraUiCallbacks();

// The calls the layers make through the table, with its defaults.
void CameraShowProgress(int16_t step);
void CameraReportStatus(const StatusRecord* record);
bool CameraProgressShown();
bool CameraOperationRunning();
bool CameraKeepWaiting();

// While one lives, CameraProgressShown says no whatever the table says: work done inside it
// (finishing a staged image) draws no progress.
struct QuietProgress {
    QuietProgress();
    ~QuietProgress();
    QuietProgress(const QuietProgress&) = delete;
    QuietProgress& operator=(const QuietProgress&) = delete;
};
