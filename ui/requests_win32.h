// Camera requests and supervision on the main window: the pending request's steps, the
// connection's checks, the status poll and the COM port setting.
#pragma once

#include <windows.h>

#include "requests.h"

// The storage mode and source flags to go back to when a request is cancelled.
extern int SavedStorageMode;

// Starts the request of button 16 (Camera Info), 17 (Camera) or 18 (PC).
void StartRequest(int16_t button);

// One step of PendingRequest; run by the main window's paint handler.
void RunPendingRequest();
// The checks and the work of a camera request once the camera is connected.
void ContinueCameraRequest();
// The tick of PollTimer.
void CameraPoll();
// Shows the message of CameraStatus's first error condition; 1 when it showed one.
int ReportCameraStatus();

// The COM port stored under "Com" in the product's section of the source control file.
int16_t ReadPortNumber();
void WritePortNumber(int16_t port);

// A message box of the source's windows with CaptionText as its title; keys and requests
// wait while it is open.
int ShowRequestMessage(HWND owner, UINT stringId, UINT flags);

// Asks about pictures marked for deletion and deletes them; 1 when the caller may go on.
int DeleteMarkedPictures(UINT questionId, UINT errorId);
