// Acquisition on the main window: the Acquire command and the acquisition timer's step.
#pragma once

#include <cstdint>

#include "../pictures/acquire.h"

// The Acquire command: refuses deleted-marked or sound-only selections, else starts ModuleUi.AcquireTimer.
void StartAcquisition();
// One tick of ModuleUi.AcquireTimer: stages and announces at most one selected picture.
void OnAcquireTimer();
// Whether the camera layer's file reads draw progress: only while an acquisition's timer runs or a
// sound memo loads, so that a window closed midway leaves no progress drawing, and no Stop, behind
// for later reads.
bool WindowProgressShown();
