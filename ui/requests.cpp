// Camera requests and supervision: the decisions that need no window.
#include "requests.h"

// Decides from the arguments alone which message a status report calls for, what a poll tick does
// and which ports to try, leaving the acting to the window code.
uint16_t CameraStatusMessage(const StatusRecord& status) {
    const uint32_t* w = status.words;
    if (w[0] != 0) return kTextCameraError;
    // Both words must be set; with only one of them the checks go on to the card.
    if (w[1] != 0 && w[4] != 0) return kTextBatteryEmpty;
    if (w[3] != 0) return kTextNoCard;
    if (w[5] != 0 || w[6] != 0) return kTextCommunicationProblem;
    return 0;
}

PollAction PollActionFor(int16_t pollState) {
    switch (pollState) {
        case kPollWrongModel: return PollAction::CloseSource;
        case kPollIdle: return PollAction::QueryStatus;
        default: return PollAction::Skip;
    }
}

int PortsToTry(int position, int16_t ports[4]) {
    if (position >= 1 && position <= 4) {
        ports[0] = static_cast<int16_t>(position);
        return 1;
    }
    if (position != 0) return 0;
    for (int16_t port = 1; port <= 4; ++port) ports[port - 1] = port;
    return 4;
}
