// Acquisition on the main window: the Acquire command and the acquisition timer's step.
#pragma once

#include <cstdint>

#include "../pictures/acquire.h"

// 1 when the entry just staged is a sound memo without a picture; 1 when it has sound memos.
extern uint32_t AcquiredSoundOnly;
extern uint32_t AcquiredHasSound;

// The Acquire command: refuses deleted-marked or sound-only selections, else starts AcquireTimer.
void StartAcquisition();
// One tick of AcquireTimer: stages and announces at most one selected picture.
void OnAcquireTimer();
