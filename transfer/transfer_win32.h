// Win32 side of image transfer: the staged bitmap file and the packed DIB built from it.
#pragma once

#include <windows.h>

#include "../source/frame_win32.h"
#include "../capabilities/settings_win32.h"
#include "bitmap_file.h"

// A bitmap file opened for reading with its load planned.
struct OpenBitmap {
    HANDLE file = INVALID_HANDLE_VALUE;
    DibPlan plan{};
};
bool OpenBitmapFile(const char* path, OpenBitmap* bitmap);
void CloseBitmapFile(OpenBitmap* bitmap);

// Reads up to `size` bytes at `offset`; the bytes read (short at the end of the file).
uint32_t ReadFileAt(HANDLE file, uint64_t offset, void* buffer, uint32_t size);

// Reads the colour table into `table` (4-byte entries, room for plan.colourCount).
void ReadColourTable(const OpenBitmap& bitmap, uint8_t* table);

// Ends the memory transfer in progress, however it ends: its progress goes back to the first row
// and the staged file it keeps open from its first call is closed, since the file may be written
// or deleted after it. The source's own last call, MSG_ENDXFER, MSG_RESET, MSG_DISABLEDS and the
// main window's end call it; the next transfer starts afresh at the top of its picture.
void EndMemXfer();

// Removes the empty file DAT_SETUPFILEXFER made for a target that was not there, when no transfer
// has written it since: a failed file transfer, a new target and the end of the session call it.
void ReleaseFileXferTarget();

// The staged bitmap as the application's packed DIB, one block of the memory the application
// receives (the TWAIN 2 manager's, else moveable global memory): header (its resolution in pixels
// per metre), colour table, rows.
TW_HANDLE LoadDIBFile(const char* path);

// Whether the state table names the triplet's message (DS_Entry has refused a wrong state
// already); a message it does not name fails with TWCC_BADPROTOCOL and the table's error report
// for the triplet's DAT. True when the triplet may go on.
bool AcceptTriplet(const TripletRecord* record, TW_UINT16* result);
