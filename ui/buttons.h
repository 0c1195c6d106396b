// The main window's buttons, portable part: which buttons are enabled, the Mark button's look
// and the Tab order.
#pragma once

#include <cstdint>

#include "ui.h"

// What the enabling rules read besides the dialog state.
struct ButtonConditions {
    bool blocked;            // an operation runs, a secondary dialog is open or a request is pending
    bool soundPlaying;       // the sound timer runs
    bool companionAttached;  // a companion application is attached
};

// Button 4's Cancel look; its disabled look stays that of the Erase look.
constexpr uint32_t kMarkCancelNormal = 1281;
constexpr uint32_t kMarkCancelPressed = 1280;
constexpr uint32_t kMarkCancelFocused = 1282;

// True for the buttons whose enabled flag the rules recompute.
bool IsManagedButton(int16_t index);

// Recomputes the managed buttons' enabled flags and button 4's look (MarkCancelLook and its
// bitmaps) from the gallery, the selection and `conditions`.
void ApplyButtonRules(DialogState* state, const ButtonConditions& conditions);

// The button Tab (or Shift+Tab when `backwards`) moves the focus to from FocusedButton.
int16_t NextTabStopOf(const DialogState& state, bool backwards);
