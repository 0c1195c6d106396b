// Camera requests and supervision, portable part: the status report's order, the poll's
// branches and the ports a port choice tries.
#pragma once

#include <cstdint>

#include "../camera/connection.h"
#include "../camera/files.h"

// Texts of the status report and of the camera requests, by string id.
enum : uint16_t {
    kTextBatteryEmpty = 32,
    kTextCameraLost = 33,
    kTextCameraError = 39,
    kTextCommunicationProblem = 40,
    kTextNoCard = 41,
};

// The string of the first status condition that applies, in the report's order (error or
// time-out, battery with low battery, no card, communication), or 0 when none applies.
uint16_t CameraStatusMessage(const StatusRecord& status);

// Values of PollState.
enum : int16_t { kPollBusy = 0, kPollIdle = 1, kPollWrongModel = 2 };

// What one tick of the poll timer does for a PollState.
enum class PollAction { Skip, CloseSource, QueryStatus };
PollAction PollActionFor(int16_t pollState);

// The connection is given up when the status query failed or its report showed a message.
inline bool PollGivesUp(int16_t queryResult, bool messageShown) { return queryResult != 0 || messageShown; }

// The ports a port choice tries for the list's selected position, in order: position 1..4 that
// port alone, 0 (automatic) COM1 to COM4; none for any other position. Returns the count.
int PortsToTry(int position, int16_t ports[4]);

// The port number read from the settings' text value (decimal; 1 when missing or unreadable).
constexpr int16_t kDefaultPort = 1;

