// The image library layer: start-up and shut-down of our own stand-in for the closed
// image library. For now it only starts and stops.
#pragma once

#include <cstdint>

// Starts the library with the source's folder and a temporary folder; the result is the
// library's last status (0).
int16_t ImgLibStartup(const char* sourceFolder, const char* tempFolder);
void ImgLibShutdown();

// Whether the library has been started and not yet shut down.
bool ImgLibStarted();
