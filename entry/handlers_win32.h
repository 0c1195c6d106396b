// The handlers of the two dispatch tables, each defined in its subsystem: the frame's in source/,
// the capability handler in capabilities/, the transfer and image handlers in transfer/, the
// user-interface handler in ui/.
#pragma once

#include "source.h"

TW_UINT16 HandleIdentity(TripletRecord* record);         // source/identity_win32.cpp
TW_UINT16 HandleEntryPoint(TripletRecord* record);       // source/identity_win32.cpp
TW_UINT16 HandleStatus(TripletRecord* record);           // source/status_win32.cpp
TW_UINT16 HandleStatusUtf8(TripletRecord* record);       // source/status_win32.cpp
TW_UINT16 HandleCapability(TripletRecord* record);       // capabilities/capability_win32.cpp
TW_UINT16 HandlePendingXfers(TripletRecord* record);     // transfer/pending_win32.cpp
TW_UINT16 HandleImageInfo(TripletRecord* record);        // transfer/pending_win32.cpp
TW_UINT16 HandleImageLayout(TripletRecord* record);      // transfer/pending_win32.cpp
TW_UINT16 HandleSetupMemXfer(TripletRecord* record);     // transfer/nativememxfer_win32.cpp
TW_UINT16 HandleImageMemXfer(TripletRecord* record);     // transfer/nativememxfer_win32.cpp
TW_UINT16 HandleImageNativeXfer(TripletRecord* record);  // transfer/nativememxfer_win32.cpp
TW_UINT16 HandleSetupFileXfer(TripletRecord* record);    // transfer/filexfer_win32.cpp
TW_UINT16 HandleImageFileXfer(TripletRecord* record);    // transfer/filexfer_win32.cpp
TW_UINT16 HandleXferGroup(TripletRecord* record);        // transfer/image_triplets_win32.cpp
TW_UINT16 HandlePalette8(TripletRecord* record);         // transfer/image_triplets_win32.cpp
TW_UINT16 HandleGrayResponse(TripletRecord* record);     // transfer/image_triplets_win32.cpp
TW_UINT16 HandleRgbResponse(TripletRecord* record);      // transfer/image_triplets_win32.cpp
TW_UINT16 HandleCieColor(TripletRecord* record);         // transfer/image_triplets_win32.cpp
TW_UINT16 HandleJpegCompression(TripletRecord* record);  // transfer/image_triplets_win32.cpp
TW_UINT16 HandleUserInterface(TripletRecord* record);    // ui/userinterface_win32.cpp
