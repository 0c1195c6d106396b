// The serial port driver: one entry for every port operation, the speed codes and pauses.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int16_t {
    PORT_PROBE = 1,
    PORT_OPEN = 2,
    PORT_CLOSE = 3,
    PORT_SET_SPEED = 4,
    PORT_QUERY_MAX_SPEED = 5,
    PORT_GET_SPEED = 6,
    PORT_TRANSACT = 7,
    PORT_READ = 8,
    PORT_WRITE = 9,
    PORT_NOP = 10,
    PORT_BREAK = 11,
};

enum : int16_t {
    PORTERR_TIMEOUT = -101,
    PORTERR_IO = -103,
    PORTERR_BADOP = -110,
    PORTERR_NOPORT = -199,
};

// The five parameter words of a port operation; each operation reads only the
// words it needs.
struct PortParams {
    uint32_t portOrSpeed;       // word 0: port number 1..256 or speed code
    const uint8_t* sendData;    // word 1
    uint8_t* receiveData;       // word 2
    uint32_t sendLength;        // word 3
    uint32_t receiveLength;     // word 4
};

int16_t PortDriverCall(int16_t op, PortParams* params);

// The port numbers the driver opens: COM1 to COM256.
constexpr int32_t kFirstPortNumber = 1;
constexpr int32_t kLastPortNumber = 256;
inline bool IsPortNumber(int32_t port) { return port >= kFirstPortNumber && port <= kLastPortNumber; }

// A serial port the system has, with the name it gives the port's device (for example the
// adapter's "USB-SERIAL CH340 (COM7)"), empty when it gives none.
constexpr size_t kPortFriendlyNameSize = 128;
struct SystemPort {
    int16_t number;
    char friendlyName[kPortFriendlyNameSize];
};

// The system's serial ports in number order, each once, at most kLastPortNumber of them;
// returns the count.
int ListSystemPorts(SystemPort* ports);
// The number of a port name "COMn" (any case, n from 1 to 256), else 0.
int16_t PortNumberFromName(const char* name);

extern int16_t SpeedCode;       // speed applied at the next open
extern int16_t MaxSpeedCode;    // result of the last PORT_QUERY_MAX_SPEED
extern uint32_t StallTimeout;   // ms a transfer may go without moving a byte

constexpr uint32_t kDefaultStallTimeout = 6000;

// Bits per second that the port is set to for a speed code (9600 for unknown codes).
uint32_t BaudForSpeedCode(int16_t code);
// The speed code for a port's highest rate (a Win32 BAUD_ flag).
int16_t SpeedCodeForMaxBaud(uint32_t maxBaud);
// Flushes the open port's buffers.
void PortFlush();
// Waits ms milliseconds on the tick counter; only the user interface's wait callback runs meanwhile.
void PortPause(uint32_t ms);
