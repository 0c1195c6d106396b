// Acquisition on the main window: the Acquire command and the acquisition's steps.
#pragma once

#include <cstdint>

#include "../pictures/acquire.h"

// The Acquire command: refuses deleted-marked or sound-only selections, else starts ModuleUi.AcquireTimer
// and the first step.
void StartAcquisition();
// One step of the acquisition, at the end of the step before (kStepEndedMessage) or at a tick of
// ModuleUi.AcquireTimer: stages and announces at most one selected picture while the source is in
// state 5 and no message box is open, else does nothing.
void AdvanceAcquisition();
// Whether the camera layer's file reads draw progress: only while an acquisition's timer runs or a
// sound memo loads, so that a window closed midway leaves no progress drawing, and no Stop, behind
// for later reads.
bool WindowProgressShown();
