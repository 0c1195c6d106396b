// The emulator's line: a pseudo-terminal master, output paced at the rate the
// source set on its side, and the parser that cuts the input into messages.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "emulator.h"
#include "protocol.h"

namespace emu {

// Cleared by the signal handler in main.cpp; the loops in NextItem and LineWrite test it, so a
// stop request also ends a wait or a half-sent reply.
volatile bool Running = true;

namespace {

int Master = -1;
int SlaveHold = -1;  // keeps the line up while the source closes and reopens its side
// Bytes read from the master but not yet cut into items; a message split over several reads
// collects here.
std::deque<uint8_t> Input;
std::deque<Item> Pending;
// Both directions share this time: Fill moves it on for received bytes and LineWrite waits for it,
// so a paced reply starts only once the request would have crossed the wire.
double LineFree = 0;  // when the emulated line is next idle

constexpr int kPacketGapMs = 1000;  // a packet not complete by then is dropped
// The longest wait for a byte that would turn a lone resume byte into a greeting.
constexpr int kResumeWaitMs = 20;
constexpr int kWriteGiveUpMs = 10000;
// At 9600 baud a slice of 16 bytes takes about 18 ms. The rate is read again for each slice.
constexpr size_t kPaceSlice = 16;

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A signal can cut nanosleep short, so the time left is worked out again until none remains.
void SleepUntil(double when) {
    for (;;) {
        double left = when - Now();
        if (left <= 0) return;
        timespec ts{time_t(left), long((left - double(time_t(left))) * 1e9)};
        nanosleep(&ts, nullptr);
    }
}

// Eleven bits per byte: a start bit, eight data bits and the two stop bits that LineOpen sets. At
// 9600 baud that is about 1.15 ms.
double ByteTime() { return 11.0 / double(LineBaud()); }

// Reads what has arrived within timeoutMs into Input; false on timeout.
bool Fill(int timeoutMs) {
    pollfd p{Master, POLLIN, 0};
    int rc = poll(&p, 1, timeoutMs);
    // A poll broken off by a signal also lands here, so false does not prove that the whole
    // timeout has passed; NextItem checks its own deadline.
    if (rc <= 0) return false;
    uint8_t buffer[4096];
    ssize_t n = read(Master, buffer, sizeof buffer);
    if (n <= 0) {
        // The other side is closed for a moment: wait rather than spin.
        usleep(10000);
        return false;
    }
    if (Config.pace) LineFree = std::max(LineFree, Now()) + double(n) * ByteTime();
    Input.insert(Input.end(), buffer, buffer + n);
    return true;
}

// Makes sure count bytes are buffered, waiting at most gapMs for each arrival.
bool Need(size_t count, int gapMs) {
    // The wait starts afresh with each arrival, so the total can exceed gapMs while bytes keep
    // trickling in.
    while (Input.size() < count)
        if (!Fill(gapMs)) return false;
    return true;
}

void DropGarbage(size_t count) {
    Log("GARBAGE bytes=%zu first=0x%02X", count, Input.empty() ? 0 : Input.front());
    for (size_t i = 0; i < count && !Input.empty(); ++i) Input.pop_front();
}

}  // namespace

bool LineOpen() {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after the grant and the unlock, in this order.
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return false;
    const char* slave = ptsname(Master);
    if (!slave) return false;
    SlaveHold = open(slave, O_RDWR | O_NOCTTY);
    if (SlaveHold < 0) return false;
    termios t{};
    tcgetattr(SlaveHold, &t);
    // Without raw mode the terminal layer would echo bytes and translate line ends and control
    // characters, which would corrupt binary packets.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD | CSTOPB;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(SlaveHold, TCSANOW, &t);
    // LineWrite needs a master that does not block: a full buffer must come back as EAGAIN for its
    // give-up count to run.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    if (!Config.link.empty()) {
        // symlink fails on an existing path, so a link left by an earlier run has to go first.
        unlink(Config.link.c_str());
        if (symlink(slave, Config.link.c_str()) != 0) return false;
    }
    std::printf("PTY %s\n", slave);
    // Standard output is buffered when it is a pipe; the flush lets a waiting parent read the path
    // at once.
    std::fflush(stdout);
    return true;
}

void LineClose() {
    if (!Config.link.empty()) unlink(Config.link.c_str());
    if (SlaveHold >= 0) close(SlaveHold);
    if (Master >= 0) close(Master);
}

uint32_t LineBaud() {
    termios t{};
    // The master reports the settings shared with the slave side, so this sees the speed the
    // source chose. Speeds not listed below count as 9600.
    if (tcgetattr(Master, &t) != 0) return 9600;
    switch (cfgetospeed(&t)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 9600;
    }
}

bool LineWrite(const uint8_t* data, size_t length) {
    size_t done = 0;
    int idleMs = 0;
    while (done < length && Running) {
        size_t slice = length - done;
        if (Config.pace) {
            if (slice > kPaceSlice) slice = kPaceSlice;
            double start = std::max(Now(), LineFree);
            SleepUntil(start);
            LineFree = start + double(slice) * ByteTime();
        }
        ssize_t n = write(Master, data + done, slice);
        if (n > 0) {
            done += size_t(n);
            idleMs = 0;
            continue;
        }
        // A full buffer, a signal and a closed other side (EIO) are passing states and are tried
        // again; other errors end the write.
        if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) return false;
        pollfd p{Master, POLLOUT, 0};
        poll(&p, 1, 10);
        // Each write that takes bytes resets this count, so only an unbroken stall leads to giving
        // up.
        idleMs += 10;
        if (idleMs > kWriteGiveUpMs) {
            Log("WRITE-GIVEUP bytes=%zu", length - done);
            return false;
        }
    }
    return done == length;
}

void PushBack(const Item& item) { Pending.push_front(item); }

Item NextItem(int timeoutMs) {
    Item item;
    if (!Pending.empty()) {
        item = Pending.front();
        Pending.pop_front();
        return item;
    }
    double deadline = Now() + timeoutMs / 1000.0;
    while (Running) {
        if (Input.empty()) {
            int left = int((deadline - Now()) * 1000);
            if (left <= 0 || !Fill(left)) {
                if (Now() >= deadline) return item;
                continue;
            }
        }
        uint8_t first = Input.front();
        if (first == wire::kStartByte) {
            if (!Need(wire::kPacketSize, kPacketGapMs)) {
                DropGarbage(Input.size());
                continue;
            }
            for (size_t i = 0; i < wire::kPacketSize; ++i) {
                item.packet[i] = Input.front();
                Input.pop_front();
            }
            // Only the length has been checked here; the packet's contents are left to whoever
            // handles the item.
            item.kind = ItemKind::Packet;
            return item;
        }
        if (first == wire::kResumeCommand) {
            // The result is ignored on purpose: if no second byte comes in time, the first one
            // stands alone as a resume.
            Need(2, kResumeWaitMs);
            if (Input.size() >= 2 && Input[1] == wire::kGreeting[1]) {
                if (!Need(5, kPacketGapMs) || Input[2] != wire::kGreeting[2] || Input[3] != wire::kGreeting[3] ||
                    Input[4] != wire::kGreeting[4]) {
                    // At most five bytes go, so that a message behind a broken greeting is still
                    // parsed.
                    DropGarbage(std::min<size_t>(Input.size(), 5));
                    continue;
                }
                for (int i = 0; i < 5; ++i) Input.pop_front();
                item.kind = ItemKind::Greeting;
                return item;
            }
            Input.pop_front();
            item.kind = ItemKind::Resume;
            return item;
        }
        if (first == wire::kRateCommand) {
            if (!Need(2, kPacketGapMs)) {
                DropGarbage(Input.size());
                continue;
            }
            Input.pop_front();
            item.rate = Input.front();
            Input.pop_front();
            item.kind = ItemKind::Rate;
            return item;
        }
        // Anything else starts no message: drop the run up to the next byte that might.
        size_t run = 0;
        while (run < Input.size() && Input[run] != wire::kStartByte && Input[run] != wire::kResumeCommand &&
               Input[run] != wire::kRateCommand)
            ++run;
        // The run is at least one byte long, because the first byte matched none of the three
        // starts, so the loop always moves on.
        DropGarbage(run);
    }
    return item;
}

}  // namespace emu
