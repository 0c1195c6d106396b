// Camera requests and supervision on the main window: the pending request's steps, the
// connection's checks, the status poll and the COM port setting.
#pragma once

#include <windows.h>

#include "requests.h"


// Starts the request of button 16 (Camera Info), 17 (Camera) or 18 (PC).
void StartRequest(int16_t button);

// One step of ModuleUi.PendingRequest; run by the main window's paint handler.
void RunPendingRequest();
// The checks and the work of a camera request once the camera is connected.
void ContinueCameraRequest();
// The tick of ModuleUi.PollTimer.
void CameraPoll();
// Shows the message of CameraStatus's first error condition; 1 when it showed one.
int ReportCameraStatus();
// The status record of each trial of the speed negotiation, reported like the poll's.
void ReportTrialStatus(const StatusRecord* record);

// The COM port stored under "Com" in the product's section of the source control file.
int16_t ReadPortNumber();
void WritePortNumber(int16_t port);

// A message box of the source's windows with ModuleUi.CaptionText as its title; keys and requests
// wait while it is open.
int ShowRequestMessage(HWND owner, UINT stringId, UINT flags);

// True while a request that saved the storage mode it replaced is under way (camera information,
// Camera, PC): the gallery's own storage mode is then the saved one.
bool RequestHoldsStorageMode();

// Asks about pictures marked for deletion and deletes them; 1 when the caller may go on.
int DeleteMarkedPictures(UINT questionId, UINT errorId);
