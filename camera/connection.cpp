// The camera connection: wake-up greeting, model code, speed negotiation and
// the closing packet.
#include <cstring>

#include "port.h"
#include "link.h"
#include "commands.h"
#include "connection.h"
#include "camera_ui.h"
#include "protocol.h"

using namespace wire;

bool CameraConnected = false;
uint32_t CameraModelCode = 0;

namespace {

constexpr int kGreetingAttempts = 5;
constexpr size_t kGreetingReplySize = 300;
constexpr uint32_t kTrialPause = 500;
constexpr int16_t kTrialRates[] = {0, 1, 2, 3, 4};
constexpr int kTrialCount = 5;

// Closes the port and opens it again so that the speed code takes effect.
void ReopenAt(int16_t port, int16_t code) {
    LinkSetSpeed(code);
    LinkFlush();
    LinkClose();
    LinkOpen(port);
}

// The rate command "B", code at 9600 bits per second; answer receives the camera's byte.
int16_t RateExchange(int16_t code, uint8_t* answer) {
    uint8_t command[2] = {kRateCommand, uint8_t(code)};
    *answer = 0xFF;
    return LinkTransact(command, answer, 2, 1);
}

}  // namespace

int16_t SpeedFromMask(uint8_t mask) {
    if (mask & 0x80) return 4;
    if (mask & 0x40) return 3;
    if (mask & 0x20) return 2;
    if (mask & 0x10) return 7;
    if (mask & 0x08) return 1;
    if (mask & 0x04) return 6;
    if (mask & 0x02) return 0;
    if (mask & 0x01) return 5;
    return 4;
}

void ProtocolSetup() {
    CameraConnected = false;
    LinkClose();
    SetLinkError(0);
}

void ProtocolTeardown() { LinkReset(); }

int16_t NegotiateSpeed(int16_t port, int16_t best) {
    LinkFlush();
    LinkBreak();
    int16_t candidate = kTrialRates[kTrialCount - 1];
    for (int i = 0; i < kTrialCount; ++i) {
        int16_t rate = kTrialRates[i];
        // A failed trial leaves the rate before it; before 9600 there is only 9600.
        int16_t before = i > 0 ? kTrialRates[i - 1] : kTrialRates[0];
        PortPause(kTrialPause);
        LinkFlush();
        LinkBreak();
        ReopenAt(port, 0);
        uint8_t answer;
        int16_t rc = RateExchange(rate, &answer);
        if (rc != 0) SetLinkError(0);
        if (rc != 0 || answer != 0) {
            candidate = before;
            break;
        }
        ReopenAt(port, rate);
        if (GetLinkError() != 0) {
            SetLinkError(0);
            candidate = before;
            break;
        }
        uint8_t resume = kResumeCommand;
        if (LinkWrite(&resume, 1) != 0) {
            SetLinkError(0);
            candidate = before;
            break;
        }
        LinkFlush();
        StatusRecord trialStatus{};
        if (QueryStatus(&trialStatus) != 0) {
            SetLinkError(0);
            candidate = before;
            break;
        }
        CameraReportStatus(&trialStatus);
    }
    if (candidate > best) candidate = best;
    LinkFlush();
    LinkBreak();
    ReopenAt(port, 0);
    uint8_t answer;
    if (RateExchange(candidate, &answer) != 0) return GetLinkError();
    if (answer != 0) return CONNERR_SPEED_REFUSED;
    ReopenAt(port, candidate);
    return 0;
}

int16_t ConnectCamera(int16_t port) {
    if (CameraConnected) {
        CameraConnected = true;
        return 0;
    }
    int16_t code = 0;
    AllocateLinkBuffers();
    code = LinkOpen(port);
    if (code == 0) {
        uint8_t* reply = LinkScratch();
        bool greeted = false;
        for (int attempt = 0; attempt < kGreetingAttempts && !greeted; ++attempt) {
            std::memset(reply, 0, kGreetingReplySize);
            LinkBreak();
            LinkWrite(kGreeting, sizeof kGreeting);
            // Only a reply that reaches the speed mask is the camera's answer: a shorter one
            // would leave the model code 0 and pass for a camera of another model.
            size_t length = 0;
            greeted = ReceiveReply(reply, kGreetingReplySize, &length) == 0 && length > kGreetingMaskOffset;
        }
        if (!greeted) {
            code = -1;
        } else {
            CameraModelCode = GetWord(reply + kGreetingModelOffset);
            code = NegotiateSpeed(port, SpeedFromMask(reply[kGreetingMaskOffset]));
            if (code == 0) {
                uint8_t resume = kResumeCommand;
                LinkWrite(&resume, 1);
            }
        }
    }
    CameraConnected = true;
    return code;
}

int16_t DisconnectCamera() {
    if (!CameraConnected) return 0;
    int16_t result = GetLinkError();
    if (result == 0) {
        uint8_t closing[kPacketSize] = {};
        SealPacket(closing, 0, kTypeClose, 0);
        result = LinkTransact(closing, LinkScratch(), kPacketSize, 0);
    }
    LinkReset();
    FreeLinkBuffers();
    CameraConnected = false;
    return result;
}
