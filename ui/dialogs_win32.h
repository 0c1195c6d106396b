// The port, folder and picture source dialogs over the main window.
#pragma once

#include <windows.h>

#include "dialogs.h"

// Each opens its dialog modeless over the main window; null when it could not be created.
HWND OpenPortDialog();         // COMSELDLG
HWND OpenFolderDialog();       // FOLDERDLG
HWND OpenPictureSourceDialog();  // DIRSELDLG

// The port dialog's choice by DialogFocus: 0 when the dialog may close, 1 when it stays open.
int ChoosePort();

INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PictureSourceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
