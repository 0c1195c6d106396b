// The link's ceiling, which the camera benchmarks measure against: every packet, acknowledgement
// and request on the wire at 11 bits a byte and 115200 bit/s.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "../camera/files.h"
#include "../camera/protocol.h"

namespace link_ceiling {

constexpr double kBitsPerByte = 11;
constexpr double kRate = 115200;

// Bytes on the wire for one command: its request packet, and for its reply of `length` bytes
// every data packet with a check and an acknowledgement per group.
inline double ExchangeBytes(size_t length) {
    const size_t packets = (length + wire::kPayloadSize - 1) / wire::kPayloadSize;
    const size_t groups = (packets + wire::kGroupPackets - 1) / wire::kGroupPackets;
    return double(wire::kPacketSize) * double(1 + packets + 2 * groups);
}

// Bytes on the wire for reading one file of `size` bytes: open, size, the chunks, close.
inline double FileBytes(uint32_t size) {
    double bytes = ExchangeBytes(24) + ExchangeBytes(24) + ExchangeBytes(20);
    for (uint32_t done = 0; done < size; done += kMaxChunk)
        bytes += ExchangeBytes(wire::kChunkHeaderSize + std::min<uint32_t>(kMaxChunk, size - done));
    return bytes;
}

// The link's time for one file at the ceiling.
inline double FileSeconds(uint32_t size) { return FileBytes(size) * kBitsPerByte / kRate; }

}  // namespace link_ceiling
