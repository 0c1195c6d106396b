// A serial port for the fuzz targets: what the camera says is the fuzz input, what the source
// sends goes nowhere, and the tick counter runs a second per call so that stalls end at once.
#include <algorithm>
#include <cstring>

#include "fuzz_port.h"
#include "port_backend.h"

namespace {
const uint8_t* Line = nullptr;
size_t LineLeft = 0;
uint32_t Ticks = 0;
}  // namespace

void FuzzPortFeed(const uint8_t* data, size_t size) {
    Line = data;
    LineLeft = size;
}

size_t FuzzPortLeft() { return LineLeft; }

void PortClearLastError() {}
uint32_t PortTickCount() { return Ticks += 1000; }
void PortSleep(uint32_t) {}
bool PortBackendProbe(int) { return true; }
int16_t PortBackendOpen(int, uint32_t) { return 0; }
int16_t PortBackendClose() { return 0; }
void PortBackendSetBreak(bool) {}
bool PortBackendWrite(const uint8_t*, uint32_t length, uint32_t* moved) {
    *moved = length;
    return true;
}
bool PortBackendRead(uint8_t* data, uint32_t length, uint32_t* moved) {
    size_t n = std::min<size_t>(length, LineLeft);
    if (n > 0) std::memcpy(data, Line, n);
    Line += n;
    LineLeft -= n;
    *moved = static_cast<uint32_t>(n);
    return true;
}
void PortBackendFlush() {}
uint32_t PortBackendMaxBaud() { return 0x10000000; }
