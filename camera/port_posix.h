// The POSIX serial backend's device paths for COM1..COM256 (default /dev/ttyS0..3 for COM1..COM4,
// none for the others); a port with a path whose device exists is one the system lists.
#pragma once

void PortSetDevicePath(int port, const char* path);
