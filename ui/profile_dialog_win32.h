// The camera information dialog (PROFILEDLG): what the camera reports about itself, its owner
// name and its clock.
#pragma once

#include <windows.h>

// The dialog while it is open, else null.
extern HWND ProfileDialog;

// Opens the dialog modeless over the main window; null when it could not be created.
HWND OpenProfileDialog();
