// The picture source, folder and port dialogs, portable part: their button set-ups, the picture
// source dialog's stepping and counter text, and the folder dialog's halves.
#pragma once

#include <cstdint>

#include "ui.h"

// Dialog button indexes while each dialog is open.
enum : int16_t { kPictureSourceOk = 0, kPictureSourceCancel = 1, kPictureSourcePrevious = 2, kPictureSourceNext = 3 };
enum : int16_t { kFolderOk = 0, kFolderCancel = 1, kFolderChoice = 2 };
enum : int16_t { kPortOk = 0, kPortCancel = 1, kPortList = 2 };

// DIRSELDLG's buttons: rows 0 to 3 with OK, Cancel and next enabled, previous disabled;
// focus on OK.
void SetUpPictureSourceButtons(DialogState* state);
// FOLDERDLG's buttons: rows 4 to 6, all enabled; focus on the folder choice.
void SetUpFolderButtons(DialogState* state);
// COMSELDLG's three controls as dialog buttons 0 to 2, enabled for the Tab order; focus on OK.
void SetUpPortButtons(DialogState* state);

// One step back or forward through SourceList from `*index`, with the buttons' states and the
// focus that follow.
void StepPictureSourceBack(DialogState* state, int16_t* index);
void StepPictureSourceForward(DialogState* state, int16_t* index);

// The counter text of the picture source shown: index + 1 as two characters (the last two digits of
// FormatNumber5, a leading 0 shown as a space), "/" and the count. `text` holds 10 characters.
void PictureSourceCounterText(char* text, int16_t index, int16_t count);

// The gallery a point of the folder choice stands for: 0 (the first) at x <= 80, else 1.
inline uint8_t FolderChoiceAt(int x) { return x <= 80 ? 0 : 1; }

// The folder choice's look: chosen gallery (bit 0 of SourceFlags) and whether it has the focus.
uint16_t FolderChoiceLook(uint8_t sourceFlags, bool focused);

// The picture box of DIRSELDLG, where a double click chooses.
inline bool InPictureSourceBox(int x, int y) { return x >= 230 && x < 291 && y >= 10 && y < 56; }
