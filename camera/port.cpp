// The serial port driver: one entry for every port operation, the speed codes,
// the stall rule and the driver's pauses. The platform part is in port_*.cpp.
#include "port.h"

#include <algorithm>
#include <cstring>

#include "camera_ui.h"
#include "port_backend.h"

int16_t SpeedCode = 0;
int16_t MaxSpeedCode = 4;
uint32_t StallTimeout = kDefaultStallTimeout;

namespace {

// A camera that has let one transfer stall gets this much more waiting in all, however many
// requests the layers above retry, until a byte arrives or the port is opened again.
uint32_t SilenceLeft = 0;
bool CameraSilent = false;

const PortBackend* Backend = nullptr;

uint32_t PortTickCount() { return Backend != nullptr ? Backend->tickCount() : 0; }

constexpr uint32_t kClosePause = 50;
constexpr uint32_t kBreakLead = 50;
constexpr uint32_t kBreakHold = 2;

// Win32 BAUD_ flags of a port's properties.
constexpr uint32_t kBaud9600 = 0x00000800;
constexpr uint32_t kBaud14400 = 0x00001000;
constexpr uint32_t kBaud19200 = 0x00002000;
constexpr uint32_t kBaud38400 = 0x00004000;
constexpr uint32_t kBaud56K = 0x00008000;
constexpr uint32_t kBaud57600 = 0x00040000;

// The stall rule: a call that moves nothing starts the clock, one that moves
// a byte stops it; the transfer gives up once the clock passes its deadline.
// After one stall the camera counts as silent: a later clock runs at most for what is left
// of the silence allowance, and its waiting is taken from it.
struct StallClock {
    bool receiving;
    bool running = false;
    uint32_t deadline = 0;
    uint32_t started = 0;

    bool Expired(uint32_t moved) {
        if (moved > 0) {
            running = false;
            if (receiving) CameraSilent = false;
            return false;
        }
        uint32_t now = PortTickCount();
        if (!running) {
            running = true;
            started = now;
            deadline = now + (CameraSilent && SilenceLeft < StallTimeout ? SilenceLeft : StallTimeout);
            return !CameraKeepWaiting();
        }
        if (!CameraKeepWaiting()) return true;
        if (int32_t(now - deadline) <= 0) return false;
        const uint32_t waited = now - started;
        if (CameraSilent) {
            SilenceLeft = waited < SilenceLeft ? SilenceLeft - waited : 0;
        } else {
            CameraSilent = true;
            SilenceLeft = StallTimeout;
        }
        return true;
    }
};

// Word 0 of a probe or an open names a port the driver opens.
bool IsPortWord(uint32_t word) { return word >= uint32_t(kFirstPortNumber) && word <= uint32_t(kLastPortNumber); }

int16_t Send(const uint8_t* data, uint32_t length) {
    StallClock stall{false};
    while (length > 0) {
        uint32_t moved = 0;
        if (!Backend->write(data, length, &moved)) return PORTERR_IO;
        if (moved > length) moved = length;
        if (stall.Expired(moved)) return PORTERR_TIMEOUT;
        data += moved;
        length -= moved;
    }
    Backend->flush();
    return 0;
}

int16_t Receive(uint8_t* data, uint32_t length) {
    StallClock stall{true};
    do {
        uint32_t moved = 0;
        if (!Backend->read(data, length, &moved)) return PORTERR_IO;
        if (moved > length) moved = length;
        if (length > 0 && stall.Expired(moved)) return PORTERR_TIMEOUT;
        data += moved;
        length -= moved;
    } while (length > 0);
    return 0;
}

}  // namespace

void RegisterPortBackend(const PortBackend* backend) { Backend = backend; }

uint32_t BaudForSpeedCode(int16_t code) {
    switch (code) {
    case 0: return 9600;
    case 1: return 19200;
    case 2: return 38400;
    case 3: return 57600;
    case 4: return 115200;
    case 5: return 1200;
    case 7: return 28800;
    default: return 9600;  // code 6 and unknown codes keep the template's 9600
    }
}

int16_t SpeedCodeForMaxBaud(uint32_t maxBaud) {
    switch (maxBaud) {
    case kBaud9600: return 0;
    case kBaud14400: return 6;
    case kBaud19200: return 1;
    case kBaud38400:
    case kBaud56K: return 2;
    case kBaud57600: return 3;
    default: return 4;  // BAUD_115200, BAUD_128K, BAUD_USER and anything else
    }
}

void PortPause(uint32_t ms) {
    if (Backend == nullptr) return;
    uint32_t deadline = PortTickCount() + ms;
    for (;;) {
        int32_t left = int32_t(deadline - PortTickCount());
        if (left <= 0) return;
        Backend->sleep(left > 5 ? 5 : uint32_t(left));
        // A stopped wait skips the rest of the pause: the exchange after it gives up at once.
        if (!CameraKeepWaiting()) return;
    }
}

void PortFlush() {
    if (Backend != nullptr) Backend->flush();
}

int16_t PortDriverCall(int16_t op, PortParams* params) {
    if (op < PORT_PROBE || op > PORT_BREAK) return PORTERR_BADOP;
    if (Backend == nullptr) return PORTERR_NOPORT;
    Backend->clearLastError();
    PortParams none{};
    if (!params) params = &none;
    switch (op) {
    case PORT_PROBE: {
        const uint32_t port = params->portOrSpeed;
        if (!IsPortWord(port)) return PORTERR_NOPORT;
        return Backend->probe(int(port)) ? 0 : PORTERR_NOPORT;
    }
    case PORT_OPEN: {
        const uint32_t port = params->portOrSpeed;
        CameraSilent = false;
        return Backend->open(IsPortWord(port) ? int(port) : 1, BaudForSpeedCode(SpeedCode));
    }
    case PORT_CLOSE:
        PortPause(kClosePause);
        return Backend->close();
    case PORT_SET_SPEED:
        SpeedCode = int16_t(params->portOrSpeed & 0xFFFF);
        return 0;
    case PORT_QUERY_MAX_SPEED:
        MaxSpeedCode = SpeedCodeForMaxBaud(Backend->maxBaud());
        return MaxSpeedCode;
    case PORT_GET_SPEED:
        return SpeedCode;
    case PORT_TRANSACT: {
        if (params->sendLength > 0 && !params->sendData) return PORTERR_IO;
        if (params->receiveLength > 0 && !params->receiveData) return PORTERR_IO;
        int16_t rc = Send(params->sendData, params->sendLength);
        if (rc != 0) return rc;
        return Receive(params->receiveData, params->receiveLength);
    }
    case PORT_READ:
        if (params->receiveLength > 0 && !params->receiveData) return PORTERR_IO;
        return Receive(params->receiveData, params->receiveLength);
    case PORT_WRITE:
        if (params->sendLength > 0 && !params->sendData) return PORTERR_IO;
        return Send(params->sendData, params->sendLength);
    case PORT_NOP:
        return 0;
    case PORT_BREAK:
        PortPause(kBreakLead);
        Backend->setBreak(true);
        PortPause(kBreakHold);
        Backend->setBreak(false);
        PortPause(kBreakHold);
        return 0;
    }
    return PORTERR_BADOP;
}

int16_t PortNumberFromName(const char* name) {
    if (name == nullptr) return 0;
    const char prefix[] = "COM";
    for (int i = 0; i < 3; ++i)
        if (name[i] != prefix[i] && name[i] != prefix[i] + ('a' - 'A')) return 0;
    int32_t number = 0;
    const char* digit = name + 3;
    if (*digit < '1' || *digit > '9') return 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        number = number * 10 + (*digit - '0');
        if (!IsPortNumber(number)) return 0;
    }
    return *digit == '\0' ? int16_t(number) : int16_t{0};
}

int ListSystemPorts(SystemPort* ports) {
    if (Backend == nullptr || Backend->listPorts == nullptr) return 0;
    const int listed = std::clamp(Backend->listPorts(ports, kLastPortNumber), 0, int(kLastPortNumber));
    int count = 0;
    for (int i = 0; i < listed; ++i) {
        SystemPort port = ports[i];
        if (!IsPortNumber(port.number)) continue;
        port.friendlyName[kPortFriendlyNameSize - 1] = '\0';
        ports[count++] = port;
    }
    std::stable_sort(ports, ports + count,
                     [](const SystemPort& a, const SystemPort& b) { return a.number < b.number; });
    // A port listed twice is kept once, with the name of the listing that gives one.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && ports[kept - 1].number == ports[i].number) {
            if (ports[kept - 1].friendlyName[0] == '\0')
                std::memcpy(ports[kept - 1].friendlyName, ports[i].friendlyName, kPortFriendlyNameSize);
            continue;
        }
        ports[kept++] = ports[i];
    }
    return kept;
}
