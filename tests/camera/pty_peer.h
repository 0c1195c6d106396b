// A pseudo-terminal whose far end the test drives itself, as a COM port (COM1 unless told) of the
// POSIX port backend.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "port_posix.h"

struct PtyPeer {
    int master = -1;
    // Keeps the slave end open while the driver closes and reopens the port; without it, reads on
    // the master can fail with a hang-up.
    int hold = -1;

    explicit PtyPeer(int port = 1) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        const char* slave = ptsname(master);
        hold = open(slave, O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(hold, &t);
        cfmakeraw(&t);
        tcsetattr(hold, TCSANOW, &t);
        PortSetDevicePath(port, slave);
    }
    ~PtyPeer() {
        close(hold);
        close(master);
    }
    void Write(const std::vector<uint8_t>& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += size_t(n);
        }
    }
    // Reads exactly count bytes, or fewer after timeoutMs of quiet.
    std::vector<uint8_t> Read(size_t count, int timeoutMs = 3000) const {
        std::vector<uint8_t> bytes;
        while (bytes.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) break;
            uint8_t buffer[4096];
            ssize_t n = read(master, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }
    speed_t Speed() const {
        termios t{};
        tcgetattr(master, &t);
        return cfgetospeed(&t);
    }
};
