// Camera requests and supervision: the decisions that need no window.
#include "requests.h"

#include <cstring>
#include <string>

// Turns status words, a poll state, port lists and settings text into decisions, working only on
// its arguments, so the functions share no state and need no call order. Here the first match
// wins: with w[0] and w[3] both nonzero, the camera error hides the missing card. w[1] counts only
// together with w[4].
uint16_t CameraStatusMessage(const StatusRecord& status) {
    const uint32_t* w = status.words;
    if (w[0] != 0) return kTextCameraError;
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

int PortsToTry(int16_t choice, int16_t storedPort, const SystemPort* listed, int listedCount,
               int16_t ports[kPortsToTryRoom]) {
    if (choice != kPortChoiceAutomatic) {
        if (!IsPortNumber(choice)) return 0;
        ports[0] = choice;
        return 1;
    }
    int count = 0;
    if (IsPortNumber(storedPort)) ports[count++] = storedPort;
    // With stored port 3 and listed ports 1, 3, 4, the result is 3, 1, 4. The count test keeps
    // writes inside the array.
    for (int i = 0; i < listedCount && count < kPortsToTryRoom; ++i)
        if (listed[i].number != storedPort && IsPortNumber(listed[i].number)) ports[count++] = listed[i].number;
    return count;
}

int PortListPosition(int16_t storedPort, const SystemPort* listed, int listedCount) {
    for (int i = 0; i < listedCount; ++i)
        if (listed[i].number == storedPort) return i + 1;
    return 0;
}

void PortEntryText(const SystemPort& port, const char* format, char* text, size_t size) {
    if (size == 0) return;
    std::string entry;
    if (port.friendlyName[0] != '\0') {
        // The bounded length keeps the read inside the name's array even without a terminator.
        entry.assign(port.friendlyName, strnlen(port.friendlyName, kPortFriendlyNameSize));
    } else {
        entry = format;
        const size_t mark = entry.find("%u");
        // Replacing text instead of calling printf leaves any other percent sign in the format
        // literal.
        if (mark != std::string::npos) entry.replace(mark, 2, std::to_string(port.number));
    }
    // One byte is kept for the terminator, so longer text is cut.
    const size_t length = entry.size() < size - 1 ? entry.size() : size - 1;
    std::memcpy(text, entry.data(), length);
    text[length] = '\0';
}

int16_t PortNumberFromSetting(const char* text) {
    if (text == nullptr) return kDefaultPort;
    while (*text == ' ' || *text == '\t') ++text;
    int32_t number = 0;
    const char* digit = text;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        number = number * 10 + (*digit - '0');
        // Checking after each digit stops long digit strings before the number can overflow.
        if (number > kLastPortNumber) return kDefaultPort;
    }
    // No digit was read, as with empty text or "-3".
    if (digit == text) return kDefaultPort;
    while (*digit == ' ' || *digit == '\t') ++digit;
    if (*digit != '\0' || !IsPortNumber(number)) return kDefaultPort;
    return static_cast<int16_t>(number);
}
