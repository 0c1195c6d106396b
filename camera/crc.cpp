// CRC-16/KERMIT with a table built on first use, and packet sealing and checks.
#include "protocol.h"

namespace wire {

namespace {

// Guards packets with a table-driven CRC: Crc16 looks up one entry per byte, SealPacket stores the
// result in an outgoing packet, and CheckPacket recomputes it over the same bytes. The two must
// keep covering the same range, or sealed packets would fail the check.
struct CrcTable {
    uint16_t entries[256];
    CrcTable() {
        for (int i = 0; i < 256; ++i) {
            uint16_t crc = uint16_t(i);
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
            entries[i] = crc;
        }
    }
};

const CrcTable& Table() {
    static const CrcTable table;
    return table;
}

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t length) {
    const CrcTable& table = Table();
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) crc = uint16_t((crc >> 8) ^ table.entries[(crc ^ data[i]) & 0xFF]);
    return crc;
}

// The payload must be in place before the call, because the CRC covers it; the start byte is left
// out.
void SealPacket(uint8_t* packet, uint8_t number, uint8_t type, uint16_t lengthWord) {
    packet[0] = kStartByte;
    packet[kNumberOffset] = number;
    packet[kTypeOffset] = type;
    PutHalf(packet + kLengthOffset, lengthWord);
    PutHalf(packet + kCrcOffset, Crc16(packet + 1, kCrcOffset - 1));
    packet[kEndOffset] = kEndByte;
}

PacketCheck CheckPacket(const uint8_t* packet) {
    if (packet[0] != kStartByte || packet[kEndOffset] != kEndByte) return PacketCheck::Framing;
    if (Crc16(packet + 1, kCrcOffset - 1) != GetHalf(packet + kCrcOffset)) return PacketCheck::Crc;
    return PacketCheck::Good;
}

}  // namespace wire
