// The POSIX serial backend's device paths for COM1..COM4 (default /dev/ttyS0..3).
#pragma once

void PortSetDevicePath(int port, const char* path);
