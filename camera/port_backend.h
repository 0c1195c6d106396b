// The table of operations a platform gives the serial port driver: the port itself and the
// tick counter. Each platform library registers its table when the program starts.
#pragma once

#include <cstdint>

#include "port.h"

struct PortBackend {
    void (*clearLastError)();
    uint32_t (*tickCount)();
    void (*sleep)(uint32_t ms);
    // 1..256; false when the port does not exist or cannot be opened now (another program
    // holds it): the call does not wait for it.
    bool (*probe)(int port);
    // Opens and configures the port at baud; PORTERR_IO on failure.
    int16_t (*open)(int port, uint32_t baud);
    int16_t (*close)();
    void (*setBreak)(bool on);
    // One platform call each; moved receives the bytes moved (possibly 0). False on failure.
    bool (*write)(const uint8_t* data, uint32_t length, uint32_t* moved);
    bool (*read)(uint8_t* data, uint32_t length, uint32_t* moved);
    void (*flush)();
    // The port's highest rate as a Win32 BAUD_ flag.
    uint32_t (*maxBaud)();
    // The ports the system lists, in any order, possibly twice, at most `room` of them; returns
    // the count.
    int (*listPorts)(SystemPort* ports, int room);
};

// The table the driver calls; until one is registered every port operation fails with
// PORTERR_NOPORT and the clock stands still.
void RegisterPortBackend(const PortBackend* backend);
