// The serial port driver's POSIX part: a termios line with the same settings
// and the same 100 ms read and write time-outs as the Win32 port.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "port.h"
#include "port_backend.h"
#include "port_posix.h"

namespace {

std::string DevicePaths[kLastPortNumber] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
int PortFd = -1;
constexpr int kPortTimeout = 100;

const std::string& PathOf(int port) { return DevicePaths[IsPortNumber(port) ? port - 1 : 0]; }

// O_NONBLOCK keeps open() from waiting for a carrier signal and makes reads and writes return at
// once; the waiting is done in WaitFor instead. O_NOCTTY stops the line from becoming the
// process's controlling terminal.
int OpenPortFd(int port) { return open(PathOf(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

speed_t SpeedFor(uint32_t baud) {
    switch (baud) {
    case 1200: return B1200;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;  // 28800 has no termios code; the line keeps 9600
    }
}

// A time-out counts as success: the caller then tries its read or write, moves nothing and reports
// 0 bytes, which the driver's stall clock measures. Only a poll() error gives false.
bool WaitFor(short events) {
    pollfd p{PortFd, events, 0};
    int rc;
    do rc = poll(&p, 1, kPortTimeout);
    while (rc < 0 && errno == EINTR);
    return rc >= 0;
}

}  // namespace

void PortSetDevicePath(int port, const char* path) {
    if (IsPortNumber(port)) DevicePaths[port - 1] = path;
}

namespace {

void ClearLastError() { errno = 0; }

// The count is cut to 32 bits and wraps after about 49.7 days, so times must be compared by signed
// difference, as the driver does.
uint32_t TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void SleepFor(uint32_t ms) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // nanosleep() writes the time left back into ts, so a sleep cut short by a signal resumes with
    // the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool Probe(int port) {
    int fd = OpenPortFd(port);
    if (fd < 0) return false;
    close(fd);
    return true;
}

int16_t Open(int port, uint32_t baud) {
    PortFd = OpenPortFd(port);
    if (PortFd < 0) return PORTERR_IO;
    termios t{};
    if (tcgetattr(PortFd, &t) != 0) return PORTERR_IO;
    cfmakeraw(&t);
    // With HUPCL cleared, closing the port does not drop the modem control lines.
    t.c_cflag &= ~(CSIZE | PARENB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    // Software flow control must stay off, or the bytes 0x11 and 0x13 inside binary packets would
    // be taken as flow signals.
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, SpeedFor(baud));
    cfsetospeed(&t, SpeedFor(baud));
    if (tcsetattr(PortFd, TCSANOW, &t) != 0) return PORTERR_IO;
    tcflush(PortFd, TCIOFLUSH);
    return 0;
}

int16_t Close() {
    int fd = PortFd;
    // Forgotten before close(), so later calls see no open port even if closing fails.
    PortFd = -1;
    if (fd < 0 || close(fd) != 0) return PORTERR_IO;
    return 0;
}

void SetBreak(bool on) {
    if (PortFd >= 0) ioctl(PortFd, on ? TIOCSBRK : TIOCCBRK);
}

bool Write(const uint8_t* data, uint32_t length, uint32_t* moved) {
    *moved = 0;
    if (PortFd < 0) return false;
    if (length == 0) return true;
    if (!WaitFor(POLLOUT)) return false;
    ssize_t n = write(PortFd, data, length);
    // EAGAIN and EINTR are not failures: the call succeeds with 0 bytes moved and the driver
    // decides whether to try again.
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    *moved = uint32_t(n);
    return true;
}

bool Read(uint8_t* data, uint32_t length, uint32_t* moved) {
    *moved = 0;
    if (PortFd < 0) return false;
    if (length == 0) return true;
    if (!WaitFor(POLLIN)) return false;
    ssize_t n = read(PortFd, data, length);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    *moved = uint32_t(n);
    return true;
}

void Flush() {
    // Waits until written bytes have left the line; received bytes stay queued.
    if (PortFd >= 0) tcdrain(PortFd);
}

uint32_t MaxBaud() { return 0x00020000; }  // BAUD_115200

int ListPorts(SystemPort* ports, int room) {
    int count = 0;
    for (int port = kFirstPortNumber; port <= kLastPortNumber && count < room; ++port) {
        const std::string& path = DevicePaths[port - 1];
        if (path.empty() || access(path.c_str(), F_OK) != 0) continue;
        ports[count].number = int16_t(port);
        ports[count].friendlyName[0] = '\0';
        ++count;
    }
    return count;
}

const PortBackend kPosixPort = {ClearLastError, TickCount, SleepFor, Probe, Open,    Close,
                                SetBreak,       Write,     Read,     Flush, MaxBaud, ListPorts};

// Registered before main() runs, so that the driver reaches this port from its first call.
const bool Registered = (RegisterPortBackend(&kPosixPort), true);

}  // namespace
