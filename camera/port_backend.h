// What each platform gives the serial port driver: the port itself and the tick counter.
#pragma once

#include <cstdint>

void PortClearLastError();
uint32_t PortTickCount();
void PortSleep(uint32_t ms);

// 1..4; false when the port does not exist or cannot be opened now.
bool PortBackendProbe(int port);
// Opens and configures the port at baud; PORTERR_IO on failure.
int16_t PortBackendOpen(int port, uint32_t baud);
int16_t PortBackendClose();
void PortBackendSetBreak(bool on);
// One platform call each; moved receives the bytes moved (possibly 0). False on failure.
bool PortBackendWrite(const uint8_t* data, uint32_t length, uint32_t* moved);
bool PortBackendRead(uint8_t* data, uint32_t length, uint32_t* moved);
void PortBackendFlush();
// The port's highest rate as a Win32 BAUD_ flag.
uint32_t PortBackendMaxBaud();
