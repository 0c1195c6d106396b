// Camera requests and supervision, portable part: the status report's order, the poll's
// branches and the ports a port choice tries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../camera/connection.h"
#include "../camera/port.h"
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

// What the port dialog's list chooses: automatic selection, or the number of a listed port;
// kPortChoiceNone when nothing is selected.
constexpr int16_t kPortChoiceAutomatic = 0;
constexpr int16_t kPortChoiceNone = -1;
// Room for every port a choice can try: each port number once.
constexpr int kPortsToTryRoom = kLastPortNumber;

// The ports a port choice tries, in order: a chosen port alone; for automatic selection the
// stored port first, then every listed port (in number order) but that one; none for no
// choice. Returns the count.
int PortsToTry(int16_t choice, int16_t storedPort, const SystemPort* listed, int listedCount,
               int16_t ports[kPortsToTryRoom]);

// The list's position of the stored port among the listed ones (after automatic selection at
// position 0); 0 when the stored port is not listed.
int PortListPosition(int16_t storedPort, const SystemPort* listed, int listedCount);

// The list's text for a port: the name the system gives its device, else `format` (the
// "Connection port ( COM%u )" string) with the port's number for its "%u".
void PortEntryText(const SystemPort& port, const char* format, char* text, size_t size);

// The port number a settings value names: decimal text from 1 to 256, with spaces around it
// allowed; anything else (missing, 0, 257, -3, other text) gives the default, COM1.
constexpr int16_t kDefaultPort = 1;
int16_t PortNumberFromSetting(const char* text);
