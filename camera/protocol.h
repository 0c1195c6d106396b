// Wire constants of the camera's serial protocol and its CRC, shared by the
// source's link and the camera emulator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

constexpr size_t kPacketSize = 300;
constexpr size_t kPayloadSize = 292;
constexpr size_t kSlotSize = 294;          // length word and payload
constexpr int kGroupPackets = 32;
constexpr size_t kMaxRequestLength = 255;  // a request's length word carries only its low byte
constexpr size_t kGroupBytes = kGroupPackets * kPayloadSize;  // 9344

constexpr uint8_t kStartByte = 0xC0;
constexpr uint8_t kEndByte = 0xC1;

// Offsets within a packet.
constexpr size_t kNumberOffset = 1;
constexpr size_t kTypeOffset = 2;
constexpr size_t kLengthOffset = 3;
constexpr size_t kPayloadOffset = 5;
constexpr size_t kCrcOffset = 297;
constexpr size_t kEndOffset = 299;

constexpr uint16_t kMoreFlag = 0x8000;
constexpr uint16_t kLengthMask = 0x7FFF;

enum PacketType : uint8_t {
    kTypeClose = 0x01,
    kTypeGroupCheck = 0x03,
    kTypeAck = 0x04,
    kTypeCameraData = 0x06,
    kTypeData = 0x10,
};

// Message header offsets (requests and replies).
constexpr size_t kCodeOffset = 4;
constexpr size_t kTotalLengthOffset = 8;
constexpr size_t kSequenceOffset = 12;
constexpr size_t kResultOffset = 16;
constexpr size_t kParamsOffset = 16;
constexpr size_t kReplyDataOffset = 20;

// A result word whose top four bits are 0010 is a failure.
constexpr bool IsFailureResult(uint32_t result) { return (result >> 28) == 0x2; }

// Greeting, rate and resume bytes of the connection.
constexpr uint8_t kGreeting[5] = {0x53, 0x55, 0x55, 0x55, 0x55};
constexpr uint8_t kRateCommand = 0x42;    // "B"
constexpr uint8_t kResumeCommand = 0x53;  // "S"
constexpr size_t kGreetingModelOffset = 12;
constexpr size_t kGreetingMaskOffset = 16;

// Command codes.
enum : uint32_t {
    kCmdQueryStatus = 0x60010031,
    kCmdQueryCameraInfo = 0x6001002C,
    kCmdQueryPowerState = 0x6001001E,
    kCmdQueryStorageRoot = 0x60010018,
    kCmdQueryStorageSize = 0xA0210014,
    kCmdQueryClock = 0x60010019,
    kCmdSetClock = 0x6001001A,
    kCmdSetOwner = 0xA021001C,
    kCmdQueryLevel = 0x60010023,
    kCmdEraseBatch = 0x6001003A,
    kCmdFileOpen = 0xA0410001,
    kCmdFileClose = 0x60010011,
    kCmdFileSeek = 0x60010010,
    kCmdFileReadChunk = 0x60010012,
    kCmdFileSize = 0x60010017,
    kCmdFileDelete = 0xA021000A,
    kCmdListOpen = 0xA0210002,
    kCmdListPrepare = 0x60010004,
    kCmdListRead = 0xA081002A,
    kCmdListClose = 0x60010003,
};

// Reply codes the camera sends.
enum : uint32_t {
    kReplyCameraInfo = 0xA042002C,
    kReplyPowerState = 0x6002001E,
    kReplyStorageRoot = 0xA0220018,
    kReplyStorageSize = 0x60020014,
    kReplyClock = 0x60020019,
    kReplySetClock = 0x6002001A,
    kReplySetOwner = 0x6002001C,
    kReplyLevel = 0x60020023,
    kReplyEraseBatch = 0x6002003A,
    kReplyFileSeek = 0x60020010,
    kReplyFileReadChunk = 0xA0C20012,
    kReplyFileDelete = 0x6002000A,
    kReplyListOpen = 0x60020002,
    kReplyListPrepare = 0x60020004,
    kReplyListRead = 0xA042002A,
    kReplyListClose = 0x60020003,
};

constexpr size_t kChunkHeaderSize = 36;   // a chunk reply's data starts here
constexpr size_t kChunkCountOffset = 28;  // word 7: bytes delivered
constexpr size_t kListCountOffset = 20;
constexpr size_t kListEntriesOffset = 22;
constexpr size_t kCameraListEntrySize = 21;

// CRC-16/KERMIT over data.
uint16_t Crc16(const uint8_t* data, size_t length);

inline uint32_t GetWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint16_t GetHalf(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void PutHalf(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Fills a packet's frame bytes and CRC around an already placed payload.
void SealPacket(uint8_t* packet, uint8_t number, uint8_t type, uint16_t lengthWord);

enum class PacketCheck { Good, Framing, Crc };
PacketCheck CheckPacket(const uint8_t* packet);

}  // namespace wire
