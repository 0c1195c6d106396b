// The camera emulator: the camera's side of the serial protocol over a
// pseudo-terminal, serving a folder that stands for the card.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace emu {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kGreetingKey = 1;  // fault selector for the greeting's reply

// Frame spoils a packet's start byte, EndByte its end byte (neither loses a byte); Lose leaves
// one byte out, shifting the stream; Burst spoils a run of bytes, into the next packet if it runs on.
enum class FaultKind { Crc, Drop, Frame, EndByte, Lose, Burst, Stall, Vanish, Silence, BadNumber, Refuse, Overlong };

// One injected fault: for replies to a command (0: any; kGreetingKey: the
// greeting), the nth such reply (0: every one), at a data packet of the reply
// (-1: every packet), or at random with a probability per data packet.
struct Fault {
    FaultKind kind;
    uint32_t command = 0;
    int nth = 1;
    int packet = 0;
    double rate = 0;
    int ms = 0;       // stall length
    bool resends = false;  // also on packets sent again after an acknowledgement
    int at = -1;      // byte of the packet a lost byte or a burst starts at (-1: at random)
    int length = 24;  // bytes a burst spoils
};

struct Options {
    std::string card;
    std::string link;
    std::string log;
    uint32_t model = 0x2000100;
    uint8_t mask = 0x80;
    std::vector<int> accepted = {0, 1, 2, 3, 4, 5, 6, 7};
    uint32_t status[7] = {};
    int32_t power = 0;
    std::string root = "A:\\";
    uint32_t storageSize = 32u * 1024 * 1024;
    uint32_t storageSecond = 0;
    std::string infoFirst = "LMT";
    std::string infoName = "Lumet 1";
    std::string infoVersion = "1.00";
    std::string owner = "Owner";
    int32_t clockAdjust = 946684800;
    int64_t running = -1;  // a fixed running count of the clock; -1: seconds since the start
    uint32_t levelPercent = 80;
    bool pace = true;
    bool silent = false;
    int eraseMs = 0;
    bool openNegative = false;
    bool chunkZero = false;
    bool chunkOvercount = false;
    unsigned seed = 1;
    std::vector<Fault> faults;
};

extern Options Config;

// Log of every message seen, one line each.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line: the pty master, pacing at the rate the source set, and the input parser.
enum class ItemKind { None, Packet, Greeting, Rate, Resume };
struct Item {
    ItemKind kind = ItemKind::None;
    uint8_t packet[300] = {};
    uint8_t rate = 0;
};
bool LineOpen();
void LineClose();
uint32_t LineBaud();
// Waits up to timeoutMs for the next thing the source says; malformed bytes are logged and dropped.
Item NextItem(int timeoutMs);
// Puts an item back to be returned by the next NextItem.
void PushBack(const Item& item);
bool LineWrite(const uint8_t* data, size_t length);
extern volatile bool Running;

// The camera: greeting, rate commands, requests and replies.
void HandleItem(const Item& item);

// The card: paths, files and listings.
struct CardEntry {
    std::string name;
    bool directory;
    uint32_t time;
};
// Resolves a camera path to a host path; false for paths outside the card.
bool ResolvePath(const std::string& cameraPath, std::string* hostPath);
bool ListFolder(const std::string& hostPath, bool isRoot, std::vector<CardEntry>* entries);
// Erases up to count pictures with their companion files; returns the number erased.
int ErasePictureFiles(int count);

}  // namespace emu
