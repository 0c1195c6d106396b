// The packet exchange: the link operations with their sticky error, requests
// sent as one packet, and replies received in acknowledged groups.
#include <bit>
#include <cstring>

#include "port.h"
#include "link.h"
#include "protocol.h"

using namespace wire;

uint8_t RequestBuffer[kRequestBufferSize];
uint8_t ReplyBuffer[kReplyBufferSize];
uint8_t CameraInfoBuffer[kCameraInfoBufferSize];

namespace {

bool PortOpen = false;
int16_t LinkError = 0;
int16_t SequenceNumber = 0;

constexpr int kGroupTries = 5;
constexpr int kGroupBudget = 33;

// Link buffers: transmit, acknowledgement and receive packets, the group store
// and a scratch area. They are fixed; nothing is allocated per packet.
uint8_t TransmitPacket[kPacketSize];
uint8_t AckPacket[kPacketSize];
uint8_t ReceivePacket[kPacketSize];
uint8_t GroupStore[kGroupPackets][kSlotSize];
uint8_t Scratch[kLinkScratchSize];

int16_t Port(int16_t op, PortParams params) { return PortDriverCall(op, &params); }

// Reads and drops as many packets as the budget holds, then reports a framing error.
int16_t DrainBudget(int budget) {
    for (int i = 0; i < budget; ++i) LinkRead(ReceivePacket, kPacketSize);
    return LINKERR_FRAME;
}

// How far past a spoiled packet the receiver looks for the next whole one: the packet after it
// and the one after that, so that a burst over two packet boundaries is still passed.
constexpr size_t kResyncLimit = 3 * kPacketSize;

bool StartIntact(const uint8_t* packet) { return packet[0] == kStartByte; }
bool EndIntact(const uint8_t* packet) { return packet[kEndOffset] == kEndByte; }
bool CrcIntact(const uint8_t* packet) {
    return Crc16(packet + kNumberOffset, kCrcOffset - kNumberOffset) == GetHalf(packet + kCrcOffset);
}

// A framing error in a packet that arrived whole: one frame byte is spoiled, but the other and
// the CRC are right, so the stream is still in step and the packet's content is as sent.
bool ArrivedWhole(const uint8_t* packet) { return (StartIntact(packet) || EndIntact(packet)) && CrcIntact(packet); }

// A spoiled packet that shows where the stream went: a frame byte in its place, or a start byte
// inside it. A packet of nothing but noise shows neither, and the receiver drains the line.
bool ShowsTheStream(const uint8_t* packet) {
    return StartIntact(packet) || EndIntact(packet) ||
           std::memchr(packet + 1, kStartByte, kPacketSize - 1) != nullptr;
}

// Looks for the next whole packet after a spoiled one: the window slides to each start byte in
// turn, reading what it needs to hold a packet from there, until a packet checks good. True with
// that packet in the receive packet; false past kResyncLimit or when the port fails. Every
// packet's worth of bytes passed over uses a unit of the budget.
bool Resynchronise(int* budget) {
    size_t scanned = 0;
    size_t from = 1;
    for (;;) {
        const void* found = std::memchr(ReceivePacket + from, kStartByte, kPacketSize - from);
        const size_t shift = found ? size_t(static_cast<const uint8_t*>(found) - ReceivePacket) : kPacketSize;
        if (scanned + shift > kResyncLimit) return false;
        std::memmove(ReceivePacket, ReceivePacket + shift, kPacketSize - shift);
        if (LinkRead(ReceivePacket + kPacketSize - shift, uint32_t(shift)) != 0) return false;
        scanned += shift;
        if (CheckPacket(ReceivePacket) == PacketCheck::Good) {
            *budget -= int((scanned - 1) / kPacketSize);
            return *budget >= 1;
        }
        from = 1;
    }
}

void SendAcknowledgement(uint8_t tag, uint32_t missing) {
    std::memset(AckPacket, 0, kPacketSize);
    PutWord(AckPacket + kPayloadOffset, missing);
    SealPacket(AckPacket, tag, kTypeAck, 4);
    LinkWrite(AckPacket, kPacketSize);
}

}  // namespace

bool AllocateProtocolBuffers() {
    std::memset(RequestBuffer, 0, sizeof RequestBuffer);
    std::memset(ReplyBuffer, 0, sizeof ReplyBuffer);
    std::memset(CameraInfoBuffer, 0, sizeof CameraInfoBuffer);
    return true;
}

void FreeProtocolBuffers() {}

void AllocateLinkBuffers() {
    std::memset(TransmitPacket, 0, sizeof TransmitPacket);
    std::memset(AckPacket, 0, sizeof AckPacket);
    std::memset(ReceivePacket, 0, sizeof ReceivePacket);
    std::memset(GroupStore, 0, sizeof GroupStore);
    std::memset(Scratch, 0, sizeof Scratch);
}

void FreeLinkBuffers() {}

uint8_t* LinkScratch() { return Scratch; }

int16_t LinkProbe(int16_t port) { return Port(PORT_PROBE, {uint32_t(port), nullptr, nullptr, 0, 0}); }

int16_t LinkOpen(int16_t port) {
    if (PortOpen) return 0;
    PortOpen = true;
    LinkError = Port(PORT_OPEN, {uint32_t(port), nullptr, nullptr, 0, 0});
    return LinkError;
}

int16_t LinkClose() {
    if (PortOpen) {
        PortOpen = false;
        Port(PORT_CLOSE, {});
    }
    return 0;
}

int16_t LinkReset() {
    LinkClose();
    PortOpen = false;
    SpeedCode = 0;
    LinkError = 0;
    return 0;
}

int16_t LinkTransact(const uint8_t* send, uint8_t* receive, uint32_t sendLength, uint32_t receiveLength) {
    if (LinkError == 0) LinkError = Port(PORT_TRANSACT, {0, send, receive, sendLength, receiveLength});
    return LinkError;
}

int16_t LinkWrite(const uint8_t* buffer, uint32_t length) {
    if (LinkError == 0) LinkError = Port(PORT_WRITE, {0, buffer, nullptr, length, 0});
    return LinkError;
}

int16_t LinkRead(uint8_t* buffer, uint32_t length) {
    if (LinkError == 0) LinkError = Port(PORT_READ, {0, nullptr, buffer, 0, length});
    return LinkError;
}

int16_t LinkBreak() {
    if (LinkError == 0) LinkError = Port(PORT_BREAK, {});
    return LinkError;
}

int16_t LinkCheck() {
    if (LinkError == 0) LinkError = Port(PORT_NOP, {});
    return LinkError;
}

int16_t GetLinkError() { return LinkError; }

void SetLinkError(int16_t code) { LinkError = code; }

int16_t LinkSetSpeed(int16_t code) { return Port(PORT_SET_SPEED, {uint32_t(uint16_t(code)), nullptr, nullptr, 0, 0}); }

void LinkFlush() {
    if (PortOpen) PortFlush();
}

int16_t NextSequence() {
    SequenceNumber = int16_t(SequenceNumber >= 256 ? 1 : SequenceNumber + 1);
    return SequenceNumber;
}

int16_t SendRequest(const uint8_t* request, uint32_t length) {
    if (length > kMaxRequestLength) return LINKERR_FRAME;
    std::memset(TransmitPacket, 0, kPacketSize);
    std::memcpy(TransmitPacket + kPayloadOffset, request, length);
    SealPacket(TransmitPacket, 0, kTypeData, uint16_t(length & 0xFF));
    LinkWrite(TransmitPacket, kPacketSize);
    return LinkError;
}

int16_t ReceiveReply(uint8_t* buffer, size_t capacity, size_t* length) {
    int tries = kGroupTries;
    int budget = kGroupBudget;
    uint32_t received = 0;
    size_t assembled = 0;
    bool final = false;
    if (length) *length = 0;
    for (;;) {
        if (tries < 1 || budget < 1) return LINKERR_RETRIES;
        LinkRead(ReceivePacket, kPacketSize);
        LinkCheck();
        if (LinkError != 0) return LINKERR_PORT;
        PacketCheck check = CheckPacket(ReceivePacket);
        if (check == PacketCheck::Framing) {
            if (ArrivedWhole(ReceivePacket)) {
                // In step: a data packet is dropped like a corrupt one, so that its group asks for
                // it again; a group check, which nothing would send again, is taken.
                check = ReceivePacket[kTypeOffset] == kTypeGroupCheck ? PacketCheck::Good : PacketCheck::Crc;
            } else if (ShowsTheStream(ReceivePacket) && Resynchronise(&budget)) {
                check = PacketCheck::Good;
            } else {
                return DrainBudget(budget);
            }
        }
        if (check == PacketCheck::Good) {
            uint8_t number = ReceivePacket[kNumberOffset];
            uint8_t type = ReceivePacket[kTypeOffset];
            if (type == kTypeCameraData || type == kTypeData) {
                // The group store has 32 slots: a higher number is refused like a framing error.
                if (number >= kGroupPackets) return DrainBudget(budget);
                std::memcpy(GroupStore[number], ReceivePacket + kLengthOffset, kSlotSize);
                received |= uint32_t(1) << number;
            } else if (type == kTypeGroupCheck) {
                budget = kGroupBudget;
                uint32_t missing = GetWord(ReceivePacket + kPayloadOffset) ^ received;
                SendAcknowledgement(number, missing);
                if (missing != 0 || received == 0) {
                    // A group with packets missing, or one that carried nothing, uses up a try.
                    --tries;
                } else {
                    tries = kGroupTries;
                    for (uint32_t held = received; held != 0; held &= held - 1) {
                        const uint8_t* slot = GroupStore[std::countr_zero(held)];
                        uint16_t word = GetHalf(slot);
                        size_t used = word & kLengthMask;
                        if (used > kPayloadSize || used > capacity - assembled) return DrainBudget(budget);
                        std::memcpy(buffer + assembled, slot + 2, used);
                        assembled += used;
                        if (length) *length = assembled;
                        if (!(word & kMoreFlag)) final = true;
                    }
                    received = 0;
                    if (final) return 0;
                }
            }
        }
        --budget;
    }
}
