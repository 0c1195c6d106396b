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

namespace {

void ClearLastError() {}
uint32_t TickCount() { return Ticks += 1000; }
void SleepFor(uint32_t) {}
bool Probe(int) { return true; }
int16_t Open(int, uint32_t) { return 0; }
int16_t Close() { return 0; }
void SetBreak(bool) {}
bool Write(const uint8_t*, uint32_t length, uint32_t* moved) {
    *moved = length;
    return true;
}
bool Read(uint8_t* data, uint32_t length, uint32_t* moved) {
    size_t n = std::min<size_t>(length, LineLeft);
    if (n > 0) std::memcpy(data, Line, n);
    Line += n;
    LineLeft -= n;
    *moved = static_cast<uint32_t>(n);
    return true;
}
void Flush() {}
uint32_t MaxBaud() { return 0x10000000; }

const PortBackend kFuzzPort = {ClearLastError, TickCount, SleepFor, Probe, Open,    Close,
                               SetBreak,       Write,     Read,     Flush, MaxBaud, nullptr};
const bool Registered = (RegisterPortBackend(&kFuzzPort), true);

}  // namespace
