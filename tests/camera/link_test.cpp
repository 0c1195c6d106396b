// The packet exchange against a scripted camera: framing, CRC, groups,
// acknowledgements, assembly, and refusals of malformed replies.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "port.h"
#include "link.h"
#include "connection.h"
#include "protocol.h"
#include "pty_peer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace wire;

// Builds one sealed packet with its payload at byte 5 and zeros up to the full 300. The length
// word holds two things: the bytes used and, when more follow, kMoreFlag. Of a 600-byte message,
// packet 0 carries 292 with the flag and packet 2 carries 16 without it. The caller keeps used
// within kPayloadSize, as memcpy has no bound of its own. Sealing comes last so that it works on
// the finished bytes.
Bytes DataPacket(uint8_t number, const uint8_t* data, size_t used, bool more, uint8_t type = kTypeCameraData) {
    Bytes packet(kPacketSize, 0);
    std::memcpy(packet.data() + kPayloadOffset, data, used);
    SealPacket(packet.data(), number, type, uint16_t(used | (more ? kMoreFlag : 0)));
    return packet;
}

// Ends a group. Its four payload bytes are a mask in which bit i says that packet i belongs to the
// group, and the receiver holds this against what it got. The tag sits where a data packet has its
// number and comes back in the acknowledgement.
Bytes CheckPacketFor(uint8_t tag, uint32_t mask) {
    Bytes packet(kPacketSize, 0);
    PutWord(packet.data() + kPayloadOffset, mask);
    SealPacket(packet.data(), tag, kTypeGroupCheck, 4);
    return packet;
}

// A message cut into packets of one group each of up to 32, starting at packet first of the message.
Bytes GroupOf(const Bytes& message, size_t firstPacket, size_t packets, uint8_t tag) {
    Bytes out;
    // Rounds up, so a last partial packet counts: 600 bytes give 891 / 292 = 3 packets, and 9345
    // give 33.
    size_t total = (message.size() + kPayloadSize - 1) / kPayloadSize;
    uint32_t mask = 0;
    for (size_t i = 0; i < packets; ++i) {
        size_t index = firstPacket + i;
        size_t offset = index * kPayloadSize;
        // The last packet of a message may be short. firstPacket + packets must not pass the
        // total, or the unsigned subtraction would wrap.
        size_t used = std::min(kPayloadSize, message.size() - offset);
        // The packet number restarts at 0 in each group, while the more flag looks at the whole
        // message. For 9345 bytes the second group is one packet numbered 0 with one byte and no
        // flag.
        Bytes p = DataPacket(uint8_t(i), message.data() + offset, used, index + 1 < total);
        out.insert(out.end(), p.begin(), p.end());
        // One bit for each packet limits a group to 32.
        mask |= 1u << i;
    }
    Bytes c = CheckPacketFor(tag, mask);
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Gives the mask of packets the receiver still wants, 0 when it has them all. A read that timed
// out short gives 0xDEAD, which equals none of the masks the tests expect, so a missing
// acknowledgement fails the comparison.
uint32_t AckMissing(const Bytes& ack) { return ack.size() == kPacketSize ? GetWord(ack.data() + kPayloadOffset) : 0xDEAD; }

class PacketExchange : public ::testing::Test {
protected:
    // Constructed before SetUp runs, so COM1 already points at the pseudo-terminal when
    // LinkOpen(1) opens it. It is destroyed after TearDown, so the link is reset while the far end
    // still exists.
    PtyPeer peer;
    void SetUp() override {
        ProtocolSetup();
        AllocateLinkBuffers();
        SpeedCode = 0;
        // Keeps the tests of a silent line short. It is below the 3000 ms that the peer waits by
        // default.
        StallTimeout = 1000;
        ASSERT_EQ(LinkOpen(1), 0);
    }
    void TearDown() override { LinkReset(); }
};

TEST(Crc, KermitCheckValue) {
    const char* text = "123456789";
    // 0x2189 is the published check value of CRC-16/KERMIT for these nine digits. The length 9
    // leaves out the terminating zero.
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(text), 9), 0x2189);
}

TEST(Sequence, WrapsFrom256To1) {
    // The counter is shared by the whole process, so its start depends on what ran before.
    // Stepping to 256 first makes the wrap testable from any start.
    int16_t s = NextSequence();
    while (s != 256) s = NextSequence();
    EXPECT_EQ(NextSequence(), 1);
    EXPECT_EQ(NextSequence(), 2);
}

TEST_F(PacketExchange, RequestTravelsAsOneDataPacket) {
    Bytes request(40);
    // Values 1 to 40, none of them zero, so the first padding byte after the request can be told
    // from request data.
    for (size_t i = 0; i < request.size(); ++i) request[i] = uint8_t(i + 1);
    EXPECT_EQ(SendRequest(request.data(), 40), 0);
    Bytes packet = peer.Read(kPacketSize);
    ASSERT_EQ(packet.size(), kPacketSize);
    EXPECT_EQ(packet[0], 0xC0);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[2], 0x10);
    EXPECT_EQ(packet[3], 40);
    // High byte of the little-endian length word. Zero here also means that the more flag is
    // clear.
    EXPECT_EQ(packet[4], 0);
    EXPECT_TRUE(std::equal(request.begin(), request.end(), packet.begin() + 5));
    EXPECT_EQ(packet[5 + 40], 0);
    EXPECT_EQ(packet[299], 0xC1);
    EXPECT_EQ(CheckPacket(packet.data()), PacketCheck::Good);
}

// A request has a tighter limit than the 292 bytes a packet could hold. The refusal comes before
// anything is written, which the 200 ms of quiet on the line shows.
TEST_F(PacketExchange, RequestOf256BytesIsRefused) {
    Bytes request(256, 1);
    EXPECT_EQ(SendRequest(request.data(), 256), LINKERR_FRAME);
    EXPECT_TRUE(peer.Read(1, 200).empty());
}

// The largest message that fits one packet: 292 bytes fill the payload, so the total is 1, the
// more flag stays clear and the mask is 1.
TEST_F(PacketExchange, Reply292BytesIsOnePacketAndMaskOne) {
    Bytes message(292);
    for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 7);
    Bytes ack;
    // ReceiveReply blocks until the group and its check have come, so the camera's side needs its
    // own thread. The join comes before ack is looked at, since that thread writes it.
    std::thread camera([&] {
        Bytes group = GroupOf(message, 0, 1, 9);
        EXPECT_EQ(GetHalf(group.data() + kLengthOffset), 292);
        peer.Write(group);
        ack = peer.Read(kPacketSize);
    });
    Bytes buffer(kReplyBufferSize);
    size_t length = 0;
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size(), &length), 0);
    camera.join();
    EXPECT_EQ(length, 292u);
    EXPECT_TRUE(std::equal(message.begin(), message.end(), buffer.begin()));
    EXPECT_EQ(ack[1], 9);  // the check's tag echoed
    EXPECT_EQ(ack[2], kTypeAck);
    EXPECT_EQ(GetHalf(ack.data() + kLengthOffset), 4);
    EXPECT_EQ(AckMissing(ack), 0u);
}

// One byte more than 32 packets of 292 (9344), so the reply spills into a second group. The camera
// sends that group after the first one's acknowledgement, and the receiver has to append it behind
// the 9344 bytes it holds.
TEST_F(PacketExchange, Reply9345BytesNeedsSecondGroup) {
    Bytes message(9345);
    for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 13 + 1);
    std::thread camera([&] {
        peer.Write(GroupOf(message, 0, 32, 1));
        EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0u);
        peer.Write(GroupOf(message, 32, 1, 2));
        EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0u);
    });
    Bytes buffer(kReplyBufferSize);
    size_t length = 0;
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size(), &length), 0);
    camera.join();
    EXPECT_EQ(length, 9345u);
    EXPECT_TRUE(std::equal(message.begin(), message.end(), buffer.begin()));
}

TEST_F(PacketExchange, BadCrcPacketIsAskedForAgain) {
    Bytes message(600, 0x33);
    std::thread camera([&] {
        Bytes group = GroupOf(message, 0, 3, 4);
        // Flips a single bit of the stored checksum and leaves the payload and frame bytes intact.
        group[kPacketSize + kCrcOffset] ^= 1;  // packet 1
        peer.Write(group);
        // Bit 1 alone is set: packets 0 and 2 are kept and not asked for again.
        EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0x2u);
        Bytes resend = DataPacket(1, message.data() + 292, 292, true);
        Bytes check = CheckPacketFor(5, 0x7);  // the check names the whole group again
        resend.insert(resend.end(), check.begin(), check.end());
        peer.Write(resend);
        EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0u);
    });
    Bytes buffer(kReplyBufferSize);
    size_t length = 0;
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size(), &length), 0);
    camera.join();
    EXPECT_EQ(length, 600u);
}

TEST_F(PacketExchange, FramingErrorDrainsBudgetThenFails) {
    Bytes marker = DataPacket(0, reinterpret_cast<const uint8_t*>("MARK"), 4, false);
    std::thread camera([&] {
        // Neither the first nor the last byte is a frame byte here, unlike a packet with just one
        // of them spoiled.
        Bytes bad(kPacketSize, 0x11);
        bad[0] = 0x00;
        peer.Write(bad);
        // Well-formed packets, yet they are dropped with the rest once the receiver is draining.
        // The modulo keeps their numbers within 0 to 31.
        for (int i = 0; i < 33; ++i) peer.Write(DataPacket(uint8_t(i % 32), bad.data(), 10, true));
        peer.Write(marker);
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_FRAME);
    camera.join();
    // The frame error is returned but does not stick to the link, so the LinkRead below still
    // works.
    EXPECT_EQ(GetLinkError(), 0);
    Bytes next(kPacketSize);
    EXPECT_EQ(LinkRead(next.data(), kPacketSize), 0);
    EXPECT_EQ(next, marker);  // exactly 33 packets were dropped
}

// A packet whose 300 bytes arrived but whose start or end byte is spoiled is still in step: it is
// dropped like a corrupt one and its group asks for it again, without draining the line.
TEST_F(PacketExchange, SpoiledFrameByteOfAWholePacketIsAskedForAgain) {
    // Both rounds run on one open link, so the second also shows that the first left nothing
    // behind on the line.
    for (size_t spoiled : {size_t{0}, kEndOffset}) {
        SCOPED_TRACE(spoiled);
        Bytes message(600, 0x5A);
        std::thread camera([&] {
            Bytes group = GroupOf(message, 0, 3, 4);
            group[kPacketSize + spoiled] = 0x00;  // packet 1
            peer.Write(group);
            EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0x2u);
            Bytes resend = DataPacket(1, message.data() + 292, 292, true);
            Bytes check = CheckPacketFor(5, 0x7);
            resend.insert(resend.end(), check.begin(), check.end());
            peer.Write(resend);
            EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0u);
        });
        Bytes buffer(kReplyBufferSize);
        size_t length = 0;
        EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size(), &length), 0);
        camera.join();
        EXPECT_EQ(length, 600u);
        EXPECT_TRUE(std::equal(message.begin(), message.end(), buffer.begin()));
    }
}

// Nothing would send a group check again: one that arrived whole with a spoiled frame byte is taken.
TEST_F(PacketExchange, GroupCheckWithASpoiledFrameByteIsTaken) {
    Bytes message(100, 0x21);
    Bytes ack;
    std::thread camera([&] {
        Bytes group = GroupOf(message, 0, 1, 6);
        // The group has one data packet, so the check starts at kPacketSize and this overwrites
        // its start byte.
        group[kPacketSize] = 0x7E;
        peer.Write(group);
        ack = peer.Read(kPacketSize);
    });
    Bytes buffer(kReplyBufferSize);
    size_t length = 0;
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size(), &length), 0);
    camera.join();
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(ack[1], 6);
    EXPECT_EQ(AckMissing(ack), 0u);
}

// A byte lost from a packet shifts the stream: the receiver finds the next packet's start and
// goes on; only the shortened packet is asked for again.
TEST_F(PacketExchange, LostByteResynchronisesOnTheNextPacket) {
    Bytes message(800);
    // The first value is 0xC0 and it recurs every 256 bytes, so byte 512 puts a false start inside
    // packet 1, after the lost byte. A receiver that trusted a start byte without checking what
    // follows would lock on there.
    for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i * 3 + 0xC0);  // start bytes in the payload
    std::thread camera([&] {
        Bytes group = GroupOf(message, 0, 3, 2);
        group.erase(group.begin() + kPacketSize + 77);  // packet 1 loses a byte
        peer.Write(group);
        EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0x2u);
        Bytes resend = DataPacket(1, message.data() + 292, 292, true);
        Bytes check = CheckPacketFor(3, 0x7);
        resend.insert(resend.end(), check.begin(), check.end());
        peer.Write(resend);
        EXPECT_EQ(AckMissing(peer.Read(kPacketSize)), 0u);
    });
    Bytes buffer(kReplyBufferSize);
    size_t length = 0;
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size(), &length), 0);
    camera.join();
    EXPECT_EQ(length, 800u);
    EXPECT_TRUE(std::equal(message.begin(), message.end(), buffer.begin()));
}

// A spoiled packet followed by more noise than the receiver looks through: the line is drained
// as before, exactly the budget's packets after the noise it looked at.
TEST_F(PacketExchange, NoiseBeyondTheResyncBoundIsDrained) {
    // The marker stands behind 1 + 3 + 33 packets' worth of bytes. Reading it back whole proves
    // both the length of noise looked through and the number of packets drained; one byte more or
    // less would break the comparison.
    Bytes marker = DataPacket(0, reinterpret_cast<const uint8_t*>("MARK"), 4, false);
    std::thread camera([&] {
        Bytes bad(kPacketSize, 0x11);
        bad[0] = kStartByte;  // in step as far as the receiver can tell, but nothing after it checks
        peer.Write(bad);
        peer.Write(Bytes(3 * kPacketSize, 0x22));
        Bytes filler(kPacketSize, 0x33);
        for (int i = 0; i < 33; ++i) peer.Write(filler);
        peer.Write(marker);
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_FRAME);
    camera.join();
    EXPECT_EQ(GetLinkError(), 0);
    Bytes next(kPacketSize);
    EXPECT_EQ(LinkRead(next.data(), kPacketSize), 0);
    EXPECT_EQ(next, marker);
}

// A greeting reply that ends before the speed mask is no answer: it would read as model code 0,
// a camera of another model. Five of them fail the connection.
TEST_F(PacketExchange, GreetingReplyEndingBeforeTheSpeedMaskIsNoGreeting) {
    // A value that a wrongly accepted reply would overwrite.
    CameraModelCode = 0x12345678;
    std::thread camera([&] {
        const Bytes shortReply(8, 0x01);
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Leaves the loop when no greeting comes, so that the join below cannot hang on a
            // camera still waiting.
            if (peer.Read(5).size() != 5) return;
            peer.Write(GroupOf(shortReply, 0, 1, uint8_t(attempt)));
            // Takes the acknowledgement off the line, or the next read of five bytes would get its
            // start instead of a greeting.
            peer.Read(kPacketSize);
        }
    });
    EXPECT_EQ(ConnectCamera(1), -1);
    camera.join();
    EXPECT_EQ(CameraModelCode, 0x12345678u) << "no model code taken from a short reply";
    // A failed greeting leaves the connection marked as open, so it has to be closed here for
    // later tests. With a link error set, closing sends no packet.
    SetLinkError(1);
    DisconnectCamera();
    SetLinkError(0);
}

// Each check names packet 0, which was not sent, so each acknowledgement asks for it with mask 1.
// The fifth incomplete group ends the receive.
TEST_F(PacketExchange, FiveGroupsWithMissingPacketsGiveRetriesExhausted) {
    int acks = 0;
    std::thread camera([&] {
        for (int i = 0; i < 5; ++i) {
            peer.Write(CheckPacketFor(uint8_t(i), 0x1));
            if (AckMissing(peer.Read(kPacketSize)) == 0x1u) ++acks;
        }
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_RETRIES);
    camera.join();
    EXPECT_EQ(acks, 5);
}

// A check with mask 0 has nothing missing but brings no data either, so it must count as a failed
// round. Otherwise a camera sending just these would hold the receiver for good.
TEST_F(PacketExchange, EmptyGroupsDoNotLoopForever) {
    std::thread camera([&] {
        for (int i = 0; i < 5; ++i) {
            peer.Write(CheckPacketFor(uint8_t(i), 0));
            peer.Read(kPacketSize);
        }
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_RETRIES);
    camera.join();
}

TEST_F(PacketExchange, SilentCameraIsPortFailure) {
    Bytes buffer(kReplyBufferSize);
    // The return value says which layer failed; GetLinkError keeps the port's own reason.
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_PORT);
    EXPECT_EQ(GetLinkError(), PORTERR_TIMEOUT);
    // The sticky error makes every further transfer a no-op.
    uint8_t byte = 0;
    EXPECT_EQ(LinkWrite(&byte, 1), PORTERR_TIMEOUT);
    EXPECT_TRUE(peer.Read(1, 200).empty());
}

// Numbers 0 to 31 have a slot in the group store, so 32 is the first outside it. The packet is
// otherwise well formed, which leaves the number as the one ground for refusal.
TEST_F(PacketExchange, PacketNumber32IsRefusedWithoutWritingPastGroupStore) {
    std::thread camera([&] {
        Bytes p = DataPacket(32, reinterpret_cast<const uint8_t*>("x"), 1, false);
        peer.Write(p);
        peer.Write(CheckPacketFor(0, 1));
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_FRAME);
    camera.join();
}

TEST_F(PacketExchange, LengthWordBeyondPayloadIsRefused) {
    std::thread camera([&] {
        Bytes p(kPacketSize, 0);
        // Sealed correctly, so just the length word is wrong: it claims far more than the 292
        // bytes a payload holds.
        SealPacket(p.data(), 0, kTypeCameraData, 0x7FFF);
        peer.Write(p);
        peer.Write(CheckPacketFor(0, 1));
        peer.Read(kPacketSize);
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_FRAME);
    camera.join();
}

TEST_F(PacketExchange, ReplyLongerThanBufferIsRefused) {
    Bytes message(600, 0x44);
    std::thread camera([&] {
        peer.Write(GroupOf(message, 0, 3, 0));
        peer.Read(kPacketSize);
    });
    // The receiver is told of 300 bytes and the other 16 are a guard. The first packet's 292 bytes
    // fit; the second would end at 584.
    Bytes buffer(300 + 16, 0xEE);
    EXPECT_EQ(ReceiveReply(buffer.data(), 300), LINKERR_FRAME);
    camera.join();
    for (size_t i = 300; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
}

// The frames are sound and the type is unknown, so the result is the retry error and not the frame
// error. The budget must run out here, since no group check ever comes.
TEST_F(PacketExchange, UnknownTypesAreDroppedAndCountAgainstBudget) {
    std::thread camera([&] {
        Bytes odd(kPacketSize, 0);
        SealPacket(odd.data(), 0, 0x55, 0);
        for (int i = 0; i < 33; ++i) peer.Write(odd);
    });
    Bytes buffer(kReplyBufferSize);
    EXPECT_EQ(ReceiveReply(buffer.data(), buffer.size()), LINKERR_RETRIES);
    camera.join();
}

}  // namespace
