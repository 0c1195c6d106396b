// The serial port driver: operations, speed codes and the stall rule, on a
// pseudo-terminal driven by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "camera_ui.h"
#include "port.h"
#include "pty_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int16_t Call(int16_t op, uint32_t word0 = 0) {
    PortParams params{word0, nullptr, nullptr, 0, 0};
    return PortDriverCall(op, &params);
}

class PortDriver : public ::testing::Test {
protected:
    PtyPeer peer;
    void SetUp() override {
        SpeedCode = 0;
        StallTimeout = kDefaultStallTimeout;
    }
    void TearDown() override {
        CameraUi.waitForLine = nullptr;
        Call(PORT_CLOSE);
    }
    // A receive of `count` bytes; its result, and its time in *ms.
    int16_t ReadTimed(uint32_t count, long* ms) {
        uint8_t in[16] = {};
        PortParams params{0, nullptr, in, 0, count};
        auto start = Clock::now();
        const int16_t rc = PortDriverCall(PORT_READ, &params);
        *ms = MsSince(start);
        return rc;
    }
};

TEST(PortDriverCodes, OperationsOutsideTableAreBad) {
    EXPECT_EQ(Call(0), PORTERR_BADOP);
    EXPECT_EQ(Call(12), PORTERR_BADOP);
    EXPECT_EQ(Call(PORT_NOP), 0);
}

TEST(PortDriverCodes, ProbeOutsidePortsGivesNoPort) {
    EXPECT_EQ(Call(PORT_PROBE, 0), PORTERR_NOPORT);
    EXPECT_EQ(Call(PORT_PROBE, 5), PORTERR_NOPORT);
}

TEST(PortDriverCodes, ProbeOfNumbersBeyondTheDriversPortsGivesNoPort) {
    for (uint32_t port : {0u, 257u, 1000u, 0xFFFFFFFFu, 0x10001u})
        EXPECT_EQ(Call(PORT_PROBE, port), PORTERR_NOPORT) << port;
}

TEST(PortDriverCodes, PortNamesGiveTheirNumbers) {
    const std::pair<const char*, int16_t> table[] = {{"COM1", 1},   {"COM7", 7},  {"com12", 12},  {"Com256", 256},
                                                     {"COM257", 0}, {"COM0", 0},  {"COM01", 0},   {"COM", 0},
                                                     {"COM7 ", 0},  {"LPT1", 0},  {"COM-3", 0},   {"COM99999999999", 0},
                                                     {"", 0},       {nullptr, 0}, {"COM100", 100}};
    for (auto [name, number] : table) EXPECT_EQ(PortNumberFromName(name), number) << (name ? name : "(null)");
}

TEST(PortDriverCodes, SpeedCodesMapToRates) {
    const std::pair<int16_t, uint32_t> table[] = {{0, 9600}, {1, 19200},  {2, 38400}, {3, 57600}, {4, 115200},
                                                  {5, 1200}, {6, 9600},   {7, 28800}, {8, 9600},  {-1, 9600}};
    for (auto [code, baud] : table) EXPECT_EQ(BaudForSpeedCode(code), baud) << code;
}

TEST(PortDriverCodes, HighestRateMapsToSpeedCode) {
    const std::pair<uint32_t, int16_t> table[] = {{0x800, 0},     {0x1000, 6},     {0x2000, 1},      {0x4000, 2},
                                                  {0x8000, 2},    {0x40000, 3},    {0x20000, 4},     {0x10000, 4},
                                                  {0x10000000, 4}, {0x400, 4}};
    for (auto [baud, code] : table) EXPECT_EQ(SpeedCodeForMaxBaud(baud), code) << std::hex << baud;
}

TEST(PortDriverCodes, SetAndGetSpeedUseLowSixteenBits) {
    EXPECT_EQ(Call(PORT_SET_SPEED, 0x10003), 0);
    EXPECT_EQ(Call(PORT_GET_SPEED), 3);
    Call(PORT_SET_SPEED, 0);
}

TEST_F(PortDriver, ProbeFindsExistingPort) { EXPECT_EQ(Call(PORT_PROBE, 1), 0); }

TEST_F(PortDriver, SetSpeedTakesEffectAtNextOpen) {
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    EXPECT_EQ(peer.Speed(), B9600);
    Call(PORT_SET_SPEED, 4);
    EXPECT_EQ(peer.Speed(), B9600);
    Call(PORT_CLOSE);
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    EXPECT_EQ(peer.Speed(), B115200);
    Call(PORT_CLOSE);
    Call(PORT_SET_SPEED, 6);
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    EXPECT_EQ(peer.Speed(), B9600);
    termios t{};
    tcgetattr(peer.master, &t);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(t.c_cflag & CSIZE, unsigned(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
}

TEST_F(PortDriver, TransactSendsThenReceives) {
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    std::thread camera([&] {
        auto got = peer.Read(3);
        EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
        peer.Write({9, 8});
    });
    uint8_t out[3] = {1, 2, 3}, in[2] = {};
    PortParams params{0, out, in, 3, 2};
    EXPECT_EQ(PortDriverCall(PORT_TRANSACT, &params), 0);
    camera.join();
    EXPECT_EQ(in[0], 9);
    EXPECT_EQ(in[1], 8);
    PortParams none{0, nullptr, in, 0, 0};
    EXPECT_EQ(PortDriverCall(PORT_READ, &none), 0);  // a receive of nothing succeeds at once
}

TEST_F(PortDriver, SilentCameraTimesOutSixSecondsAfterLastByte) {
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    std::thread camera([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        peer.Write({1});
    });
    uint8_t in[4] = {};
    PortParams params{0, nullptr, in, 0, 4};
    auto start = Clock::now();
    EXPECT_EQ(PortDriverCall(PORT_READ, &params), PORTERR_TIMEOUT);
    long ms = MsSince(start);
    camera.join();
    EXPECT_GE(ms, 2500 + 6000);
    EXPECT_LT(ms, 2500 + 6000 + 800);
}

TEST_F(PortDriver, TricklingCameraNeverTimesOut) {
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    std::thread camera([&] {
        for (uint8_t i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            peer.Write({i});
        }
    });
    uint8_t in[8] = {};
    PortParams params{0, nullptr, in, 0, 8};
    auto start = Clock::now();
    EXPECT_EQ(PortDriverCall(PORT_READ, &params), 0);
    camera.join();
    EXPECT_GT(MsSince(start), long(kDefaultStallTimeout));
    EXPECT_EQ(in[7], 7);
}

TEST_F(PortDriver, BreakAndCloseTakeTheirPauses) {
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    auto start = Clock::now();
    EXPECT_EQ(Call(PORT_BREAK), 0);
    EXPECT_GE(MsSince(start), 54 - 3);  // each pause ends when the millisecond tick reaches its deadline
    start = Clock::now();
    EXPECT_EQ(Call(PORT_CLOSE), 0);
    EXPECT_GE(MsSince(start), 50 - 1);
}

// A camera silent through one stall gets one stall time more in all, however many receives
// follow; a byte from it, or opening the port again, gives back the whole time-out.
TEST_F(PortDriver, SilentCameraGetsOneMoreStallTimeInAllThenFailsAtOnce) {
    StallTimeout = 400;
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    long ms = 0;
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_GE(ms, 400);
    // The next request goes out, and its answer gets the one stall time more.
    uint8_t request[2] = {7, 7};
    PortParams send{0, request, nullptr, 2, 0};
    EXPECT_EQ(PortDriverCall(PORT_WRITE, &send), 0);
    EXPECT_EQ(peer.Read(2), (std::vector<uint8_t>{7, 7}));
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_GE(ms, 400 - 110);
    EXPECT_LT(ms, 400 + 300);
    // Then nothing is left: each receive ends after a read or two of the port.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
        EXPECT_LT(ms, 350) << "nothing is left to wait for";
    }
    // The camera speaks again: a byte arrives and the whole time-out is back.
    peer.Write({1});
    EXPECT_EQ(ReadTimed(1, &ms), 0);
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_GE(ms, 400);
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_GE(ms, 400 - 110) << "one more stall time, as the first time";
    // A new opening starts afresh.
    ASSERT_EQ(Call(PORT_CLOSE), 0);
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_GE(ms, 400);
}

// The wait callback runs all through a wait for the line; its false ends the wait at once.
int HookCalls = 0;
int HookStopsAfter = 0;
bool CountingHook() { return ++HookCalls < HookStopsAfter; }

TEST_F(PortDriver, WaitHookRunsWhileWaitingAndItsStopEndsTheWait) {
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    CameraUi.waitForLine = CountingHook;
    HookCalls = 0;
    HookStopsAfter = 1000000;
    StallTimeout = 600;
    long ms = 0;
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_GE(HookCalls, 4) << "called at every return of the port with nothing";
    // Stopped on the third call: far sooner than the stall time-out.
    StallTimeout = kDefaultStallTimeout;
    ASSERT_EQ(Call(PORT_CLOSE), 0);
    ASSERT_EQ(Call(PORT_OPEN, 1), 0);
    HookCalls = 0;
    HookStopsAfter = 3;
    EXPECT_EQ(ReadTimed(4, &ms), PORTERR_TIMEOUT);
    EXPECT_LT(ms, 1500);
    EXPECT_EQ(HookCalls, 3);
    // Data that is there is still read whatever the hook says.
    peer.Write({5, 6});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadTimed(2, &ms), 0);
    // A pause calls the hook too and ends when it says stop.
    HookCalls = 0;
    HookStopsAfter = 1000000;
    auto start = Clock::now();
    PortPause(200);
    EXPECT_GE(HookCalls, 10);
    HookCalls = 0;
    HookStopsAfter = 2;
    start = Clock::now();
    PortPause(2000);
    EXPECT_LT(MsSince(start), 500);
}

}  // namespace

namespace {

// A port above COM4 opens as COM1 does and moves bytes both ways.
TEST(PortDriverNumbers, PortAboveFourOpensAndMovesBytes) {
    for (int port : {7, 12, 100, 256}) {
        PtyPeer peer(port);
        ASSERT_EQ(Call(PORT_PROBE, uint32_t(port)), 0) << port;
        ASSERT_EQ(Call(PORT_OPEN, uint32_t(port)), 0) << port;
        uint8_t out[2] = {uint8_t(port), 0x55}, in[1] = {};
        std::thread camera([&] {
            EXPECT_EQ(peer.Read(2), (std::vector<uint8_t>{uint8_t(port), 0x55})) << port;
            peer.Write({0xA5});
        });
        PortParams params{0, out, in, 2, 1};
        EXPECT_EQ(PortDriverCall(PORT_TRANSACT, &params), 0) << port;
        camera.join();
        EXPECT_EQ(in[0], 0xA5) << port;
        Call(PORT_CLOSE);
        PortSetDevicePath(port, "");
        EXPECT_EQ(Call(PORT_PROBE, uint32_t(port)), PORTERR_NOPORT) << port << " without its device";
    }
}

// The listing holds the ports whose devices exist, in number order, and nothing else.
TEST(PortDriverNumbers, ListingHoldsExistingPortsInNumberOrder) {
    for (int port = kFirstPortNumber; port <= kLastPortNumber; ++port) PortSetDevicePath(port, "");
    PtyPeer com12(12), com1(1), com7(7), com256(256);
    PortSetDevicePath(3, "/nonexistent/device");
    std::vector<SystemPort> ports(kLastPortNumber);
    const int count = ListSystemPorts(ports.data());
    std::vector<int16_t> numbers;
    for (int i = 0; i < count; ++i) {
        numbers.push_back(ports[i].number);
        EXPECT_STREQ(ports[i].friendlyName, "") << ports[i].number;
    }
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 7, 12, 256}));
    for (int port : {3, 7, 12, 256}) PortSetDevicePath(port, "");
}

}  // namespace
