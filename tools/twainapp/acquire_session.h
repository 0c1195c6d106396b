// A whole acquisition the way a user and an imaging application make one: the source enabled
// through the Source Manager, the Camera or PC button, pictures turned and selected, Acquire,
// and each announced image received and its transfer ended.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "receive.h"
#include "twain_app.h"

namespace twainapp {

struct AcquireOptions {
    XferMode mode = XferMode::Native;
    bool camera = true;              // the Camera button, else the PC button
    bool secondGallery = false;      // where both galleries are offered, "\SNAPWEL" instead of "\RI97"
    int pictures = 1;                // gallery entries to select, from the first (at most 9)
    std::vector<int> rotations;      // quarter turns clockwise per gallery position, from the first
    std::string fileTarget;          // Windows path a file transfer writes
    TW_UINT16 fileFormat = TWFF_BMP; // the file format a file transfer asks for
    std::vector<std::string> fileTargets;  // per picture, from the first: its own target (else fileTarget)
    bool goOnAfterFailure = false;   // a picture that does not arrive is kept with its error, and its
                                     // transfer ended, instead of stopping the session
    bool endTransfers = true;        // false: the application never ends a transfer
    bool closeWhenNonePending = false;  // disable and close the source when ending a transfer leaves none pending
    DWORD galleryTimeout = 120000;   // ms for the connection and the gallery
    DWORD quietMs = 3000;            // ms without an announcement that end the acquisition
    DWORD timeout = 600000;          // ms for the whole acquisition
    std::string screenshot;          // PNG of the source's window once the pictures are selected
    // With a companion program beside the application: at each MSG_XFERREADY the event NAME.ready
    // is set, and the transfer waits (answering the companion's messages) until NAME.done.
    std::string companionEvents;
};

struct AcquireReport {
    std::vector<ReceivedImage> images;
    std::vector<MessageBoxRecord> boxes;
    double seconds = 0;     // from Acquire to the last image
    uint64_t bytes = 0;     // bytes the transfers carried
    // What the application saw, in order: "ready" for each MSG_XFERREADY (one that arrives during
    // the end of a transfer comes before that "end"), "companion" once the companion program has
    // fetched the entry, "image" once the image is received, "end" once its transfer has ended.
    std::vector<std::string> events;
    std::string error;      // what stopped the session, empty when it ran through
};

// The source's main window, or null.
HWND FindSourceWindow();

// Runs the message loop for `milliseconds`; every message goes to the source first.
void PumpSource(Session& session, DWORD milliseconds);

// Opens and enables the source (the Source Manager must be open), loads the chosen gallery,
// turns and selects all its pictures and acquires them. The source stays enabled and open.
bool RunAcquisition(Session& session, const AcquireOptions& options, AcquireReport* report);

}  // namespace twainapp
