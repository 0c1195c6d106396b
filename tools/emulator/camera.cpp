// The camera's side of every message: the greeting, rate commands, the
// requests with their replies in acknowledged packet groups, and the faults.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <random>

#include "emulator.h"
#include "protocol.h"

using namespace wire;

namespace emu {

namespace {

// Plays the camera's part on the line. HandleItem sorts each incoming item, and a sound data
// packet goes to HandleRequest, where Answer does the work and builds one reply, which SendReply
// cuts into packet groups and sends, waiting for an acknowledgement after each group. Configured
// faults are looked up at two levels: for a whole reply before it is sent, and for single packets
// inside SendReply. Open files, open listings, reply counts, the random generator and a running
// burst are plain globals that live across requests, with no locking.
constexpr uint32_t kRefusedResult = 0x20000001;
// Answers a well-formed request whose path or handle leads nowhere; kRefusedResult is for
// malformed requests and for the Refuse fault.
constexpr uint32_t kMissingResult = 0x20000002;
constexpr int kAckWaitMs = 3000;
// Rounds count from 0, so a group goes out once and is then resent at most 8 times.
constexpr int kMaxResendRounds = 8;
// A handle is a slot index from 0 to 15. Files and listings have separate tables, so the same
// number can be open in both.
constexpr int kMaxOpen = 16;
constexpr size_t kReplyLimit = 16512;
constexpr size_t kOverlongSize = 17000;

// The fixed seed makes runs repeatable. Draws are used up by faults with a rate and by faults
// without a set byte, so adding one of these shifts all later draws.
std::mt19937 Random(1);
// Goes up with every group check, resend rounds included, and wraps from 255 to 0; a new reply
// does not reset it.
uint8_t GroupTag = 0;
uint32_t RequestCount = 0;
std::vector<std::pair<uint32_t, int>> ReplyCounts;  // replies sent per command

// A used slot owns its FILE until FileClose closes it and resets the slot.
struct OpenFile {
    bool used = false;
    FILE* file = nullptr;
};
OpenFile Files[kMaxOpen];

// The entries are a snapshot taken at ListOpen, so files deleted afterwards still appear in later
// reads.
struct OpenListing {
    bool used = false;
    std::vector<CardEntry> entries;
    // Index of the first entry not yet sent. It never passes entries.size(), so the subtraction in
    // ListRead cannot wrap.
    size_t next = 0;
};
OpenListing Listings[kMaxOpen];

time_t Started = time(nullptr);

// The clock's running count: fixed when configured, else the seconds since the start.
int32_t RunningCount() { return Config.running >= 0 ? int32_t(Config.running) : int32_t(time(nullptr) - Started); }

// What the faults see of the reply being sent.
struct ReplyContext {
    // The request code, or kGreetingKey when the reply answers a greeting.
    uint32_t command;
    // Counts from 1 for each command separately.
    int nth;
};

// Counts this reply and returns its number, 1 for the first. Callers count before they test for
// silence, so a reply that is held back still uses up a number.
int CountReply(uint32_t command) {
    for (auto& [code, count] : ReplyCounts)
        if (code == command) return ++count;
    ReplyCounts.push_back({command, 1});
    return 1;
}

// Zero is a wildcard in both fields: command 0 fits every command, and nth 0 every reply.
bool Matches(const Fault& fault, const ReplyContext& context) {
    if (fault.command != 0 && fault.command != context.command) return false;
    return fault.nth == 0 || fault.nth == context.nth;
}

// A reply-level fault of this kind for the reply, if any.
const Fault* ReplyFault(FaultKind kind, const ReplyContext& context) {
    // Faults with a rate are passed over here, since they are drawn per packet. The first match in
    // configured order wins.
    for (const Fault& fault : Config.faults)
        if (fault.kind == kind && fault.rate == 0 && Matches(fault, context)) return &fault;
    return nullptr;
}

// A packet-level fault of this kind for data packet index of the reply, if any.
const Fault* PacketFault(FaultKind kind, const ReplyContext& context, int index, bool resend) {
    for (const Fault& fault : Config.faults) {
        if (fault.kind != kind) continue;
        // A rate overrides the other filters: command, nth, packet and resends are not looked at.
        // A draw that misses moves on to the next fault instead of ending the search.
        if (fault.rate > 0) {
            if (std::uniform_real_distribution<double>(0, 1)(Random) < fault.rate) return &fault;
            continue;
        }
        // Without the resends flag a fault strikes only in the first round, so the resent packet
        // can get through.
        if (resend && !fault.resends) continue;
        // A negative packet fits every packet. The index runs through the whole reply, not through
        // one group.
        if (Matches(fault, context) && (fault.packet < 0 || fault.packet == index)) return &fault;
    }
    return nullptr;
}

// Bytes of a burst still to spoil at the start of the next packet sent.
size_t BurstCarry = 0;
// Applied with XOR; being nonzero, it changes every byte it touches, whatever the byte was.
constexpr uint8_t kSpoil = 0xA5;

// Sends length bytes of a packet (less than a whole one when a byte was lost), spoiling what a
// burst carried over from the packet before.
bool SendPacket(uint8_t* packet, size_t length = kPacketSize) {
    // A carry longer than this packet stays in BurstCarry for the next one. Group checks pass
    // through here too, so a burst can spill from the last data packet into the check.
    size_t carried = std::min(BurstCarry, length);
    for (size_t i = 0; i < carried; ++i) packet[i] ^= kSpoil;
    BurstCarry -= carried;
    return LineWrite(packet, length);
}

// A negative position asks for a random byte of the packet.
size_t FaultByte(const Fault& fault) {
    return fault.at >= 0 ? size_t(fault.at) : std::uniform_int_distribution<size_t>(0, kPacketSize - 1)(Random);
}

// Sends a reply message in groups of up to 32 data packets, each followed by a
// group check, resending what the acknowledgement reports missing.
void SendReply(const Bytes& message, const ReplyContext& context) {
    // Rounds up: one byte more than kPayloadSize takes two packets. An empty message still sends
    // one packet, with length 0.
    size_t total = message.empty() ? 1 : (message.size() + kPayloadSize - 1) / kPayloadSize;
    for (size_t first = 0; first < total; first += kGroupPackets) {
        int count = int(std::min<size_t>(kGroupPackets, total - first));
        // Shifting a 32-bit value by 32 is undefined, so a full group gets its mask written out. A
        // group of 5 gives 0x1F.
        uint32_t toSend = count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1);
        // Has no end condition: the loop is left by a complete acknowledgement, which goes on to
        // the next group, or by a return that abandons the whole reply.
        for (int round = 0;; ++round) {
            for (int i = 0; i < count; ++i) {
                // Bit i stands for packet i of the group. After the first round only the packets
                // reported missing are still set.
                if (!(toSend & (1u << i))) continue;
                size_t index = first + size_t(i);
                size_t offset = index * kPayloadSize;
                // The size test comes before the subtraction because these are unsigned values and
                // would wrap for an empty message.
                size_t used = std::min(kPayloadSize, message.size() > offset ? message.size() - offset : 0);
                uint8_t packet[kPacketSize] = {};
                std::memcpy(packet + kPayloadOffset, message.data() + offset, used);
                // The more flag marks every packet but the last of the whole message, so the last
                // packet of a middle group still has it.
                uint16_t word = uint16_t(used | (index + 1 < total ? kMoreFlag : 0));
                // Restarts at 0 in each group, unlike index, and so matches the bits of the
                // acknowledgement.
                uint8_t number = uint8_t(i);
                bool resend = round > 0;
                // Only delays the packet; it is still sent, and the faults below can strike it as
                // well.
                if (const Fault* f = PacketFault(FaultKind::Stall, context, int(index), resend)) {
                    Log("FAULT stall packet=%zu ms=%d", index, f->ms);
                    usleep(useconds_t(f->ms) * 1000);
                }
                // Ends the reply on the spot, without even a group check for the packets already
                // sent.
                if (PacketFault(FaultKind::Vanish, context, int(index), resend)) {
                    Log("FAULT vanish packet=%zu", index);
                    return;
                }
                // The group check still lists the packet, so the receiver can report it missing.
                if (PacketFault(FaultKind::Drop, context, int(index), resend)) {
                    Log("FAULT drop packet=%zu", index);
                    continue;
                }
                // Adding the group size moves the number outside the group's range, so 3 becomes
                // 35. This has to come before SealPacket, which is handed the number, so that the
                // packet is sealed with the wrong one.
                if (PacketFault(FaultKind::BadNumber, context, int(index), resend)) {
                    Log("FAULT badnumber packet=%zu", index);
                    number = uint8_t(number + kGroupPackets);
                }
                // Everything that belongs in the sealed packet must be set by now. The faults
                // below damage the finished packet and must not be followed by another seal.
                SealPacket(packet, number, kTypeCameraData, word);
                if (PacketFault(FaultKind::Crc, context, int(index), resend)) {
                    Log("FAULT crc packet=%zu", index);
                    packet[kCrcOffset] ^= 0x5A;
                }
                if (PacketFault(FaultKind::Frame, context, int(index), resend)) {
                    Log("FAULT frame packet=%zu", index);
                    packet[0] = 0x00;
                }
                if (PacketFault(FaultKind::EndByte, context, int(index), resend)) {
                    Log("FAULT endbyte packet=%zu", index);
                    packet[kEndOffset] = 0x00;
                }
                size_t length = kPacketSize;
                if (const Fault* f = PacketFault(FaultKind::Lose, context, int(index), resend)) {
                    size_t at = FaultByte(*f);
                    Log("FAULT lose packet=%zu byte=%zu", index, at);
                    // Closes the gap over the lost byte, so the packet goes out one byte short and
                    // what follows on the line arrives one byte early.
                    std::memmove(packet + at, packet + at + 1, kPacketSize - at - 1);
                    length = kPacketSize - 1;
                }
                size_t carry = 0;
                if (const Fault* f = PacketFault(FaultKind::Burst, context, int(index), resend)) {
                    // A length of 0 or less still spoils one byte.
                    size_t at = FaultByte(*f), end = at + size_t(std::max(f->length, 1));
                    Log("FAULT burst packet=%zu byte=%zu length=%d", index, at, f->length);
                    for (size_t i = at; i < std::min(end, length); ++i) packet[i] ^= kSpoil;
                    // The part of the burst beyond the packet's end. A burst of 10 that starts 4
                    // bytes before the end spoils 4 bytes here and carries 6.
                    carry = end > length ? end - length : 0;
                }
                if (!SendPacket(packet, length)) return;
                // Added only after the packet has gone, because SendPacket would otherwise spend
                // the carry on the start of this same packet.
                BurstCarry += carry;
            }
            uint8_t check[kPacketSize] = {};
            // Names all packets of the group, even in a resend round that repeated just a few of
            // them.
            PutWord(check + kPayloadOffset, count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1));
            uint8_t tag = GroupTag++;
            SealPacket(check, tag, kTypeGroupCheck, 4);
            if (!SendPacket(check)) return;
            Item ack = NextItem(kAckWaitMs);
            if (ack.kind == ItemKind::None) {
                Log("ACK-TIMEOUT tag=%u", tag);
                return;
            }
            if (ack.kind != ItemKind::Packet || CheckPacket(ack.packet) != PacketCheck::Good ||
                ack.packet[kTypeOffset] != kTypeAck) {
                // The source has moved on: the reply is abandoned and the message handled.
                Log("REPLY-ABANDONED tag=%u", tag);
                PushBack(ack);
                return;
            }
            uint32_t missing = GetWord(ack.packet + kPayloadOffset);
            Log("ACK tag=%u echoed=%u missing=0x%08X", tag, ack.packet[kNumberOffset], missing);
            // Drops bits beyond the group's size. In a group of 5 a stray bit 7 would otherwise
            // start another round with no packet to send.
            toSend = missing & (count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1));
            if (toSend == 0) break;
            if (round >= kMaxResendRounds) {
                Log("REPLY-GIVEUP tag=%u", tag);
                return;
            }
        }
    }
}

// Makes the 20-byte start of a reply. The length field stays 0 until FinishLength fills it in.
Bytes ReplyHeader(uint32_t code, uint32_t sequence, uint32_t result) {
    Bytes reply(20, 0);
    PutWord(&reply[kCodeOffset], code);
    PutWord(&reply[kSequenceOffset], sequence);
    PutWord(&reply[kResultOffset], result);
    return reply;
}

void AppendWord(Bytes& reply, uint32_t value) {
    size_t at = reply.size();
    reply.resize(at + 4);
    PutWord(&reply[at], value);
}

// Must come after the last append, since it stores the size the reply has at that moment.
void FinishLength(Bytes& reply) { PutWord(&reply[kTotalLengthOffset], uint32_t(reply.size())); }

// Keeps the low 16 bits of the request code and replaces the high ones: 0xA0000012 becomes
// 0x60020012.
uint32_t DefaultReplyCode(uint32_t request) { return (request & 0xFFFF) | 0x60020000; }

// The zero-terminated text of a request from offset, if it ends inside the request.
bool RequestText(const uint8_t* request, size_t length, size_t offset, std::string* text) {
    if (offset >= length) return false;
    // The search stops at the end of the request. Only once a zero is found there may the text be
    // read as a C string.
    const void* end = std::memchr(request + offset, 0, length - offset);
    if (!end) return false;
    text->assign(reinterpret_cast<const char*>(request + offset));
    return true;
}

// Returns the lowest free slot, or -1 when the table is full. The slot is not reserved until the
// caller marks it used.
int FreeSlot(auto& table) {
    for (int i = 0; i < kMaxOpen; ++i)
        if (!table[i].used) return i;
    return -1;
}

// The range test must come first to protect the index. It also rejects 0xFFFFFFFF, the handle sent
// with a failed open.
bool ValidHandle(auto& table, uint32_t handle) { return handle < uint32_t(kMaxOpen) && table[handle].used; }

// Builds the reply to one well-formed request; false for a request of a shape
// the command does not have.
bool Answer(uint32_t code, const uint8_t* request, size_t length, uint32_t sequence, Bytes* reply) {
    // Counts words from the start of the request, so word(4), at byte 16, is the first one after
    // the header. It checks no bounds: each case must test the length before using it.
    auto word = [&](int n) { return GetWord(request + 4 * n); };
    auto fixed = [&](size_t want) { return length == want; };
    std::string text;
    switch (code) {
    case kCmdQueryStatus:
        if (!fixed(12)) return false;
        *reply = ReplyHeader(DefaultReplyCode(code), 0, 0);
        // Returns without FinishLength, so the length field of a status reply stays 0.
        for (uint32_t w : Config.status) AppendWord(*reply, w);
        return true;
    case kCmdQueryCameraInfo: {
        if (!fixed(16)) return false;
        *reply = ReplyHeader(kReplyCameraInfo, sequence, 0);
        // Each string is copied with its terminating zero. The owner is the current one, so an
        // earlier SetOwner shows here.
        for (const std::string* s : {&Config.infoFirst, &Config.infoName, &Config.infoVersion, &Config.owner})
            reply->insert(reply->end(), s->c_str(), s->c_str() + s->size() + 1);
        // This reply's length word counts its data and 12 more bytes.
        PutWord(&(*reply)[kTotalLengthOffset], uint32_t(reply->size() - kReplyDataOffset + 12));
        // Leaves here because FinishLength would overwrite the special length just stored.
        return true;
    }
    case kCmdQueryPowerState:
        if (!fixed(16)) return false;
        *reply = ReplyHeader(kReplyPowerState, sequence, 0);
        AppendWord(*reply, uint32_t(Config.power));
        break;
    case kCmdQueryStorageRoot:
        if (!fixed(20)) return false;
        *reply = ReplyHeader(kReplyStorageRoot, sequence, 0);
        reply->insert(reply->end(), Config.root.c_str(), Config.root.c_str() + Config.root.size() + 1);
        break;
    case kCmdQueryStorageSize: {
        // The 21 bytes beside the text are the 16-byte header, the terminating zero and 4 more
        // bytes, so "A:" makes a request of 23.
        if (!RequestText(request, length, 16, &text) || length != text.size() + 21) return false;
        std::string host;
        // The path is resolved only to learn whether it exists. The two sizes come from the
        // configuration and are sent either way.
        bool found = ResolvePath(text, &host);
        *reply = ReplyHeader(kReplyStorageSize, sequence, found ? 0 : kMissingResult);
        AppendWord(*reply, Config.storageSize);
        AppendWord(*reply, Config.storageSecond);
        break;
    }
    case kCmdQueryClock: {
        if (!fixed(16)) return false;
        *reply = ReplyHeader(kReplyClock, sequence, 0);
        AppendWord(*reply, uint32_t(Config.clockAdjust));
        AppendWord(*reply, uint32_t(RunningCount()));
        break;
    }
    case kCmdSetClock:
        if (!fixed(24)) return false;
        // Chosen so that adjustment plus running count gives the requested time, the sum of both
        // words. With 1000 and 50 at a running count of 30 it becomes 1020, and 1020 + 30 is 1050
        // again. The sum is formed in 64 bits so that it cannot overflow on the way.
        Config.clockAdjust = int32_t(int64_t(int32_t(word(4))) + int32_t(word(5)) - RunningCount());
        Log("CLOCK adjust=%d running=%d time=%lld", Config.clockAdjust, RunningCount(),
            (long long)Config.clockAdjust + RunningCount());
        *reply = ReplyHeader(kReplySetClock, sequence, 0);
        break;
    case kCmdSetOwner:
        // 16 header bytes plus the terminating zero make 17, so nothing may follow the text.
        if (!RequestText(request, length, 16, &text) || length != text.size() + 17) return false;
        Config.owner = text;
        Log("OWNER \"%s\"", text.c_str());
        *reply = ReplyHeader(kReplySetOwner, sequence, 0);
        break;
    case kCmdQueryLevel:
        if (!fixed(16)) return false;
        *reply = ReplyHeader(kReplyLevel, sequence, 0);
        AppendWord(*reply, 0);
        AppendWord(*reply, 0);
        AppendWord(*reply, 1);
        AppendWord(*reply, Config.levelPercent);
        break;
    case kCmdEraseBatch: {
        if (!fixed(20) || word(4) < 1 || word(4) > 5) return false;
        int erased = ErasePictureFiles(int(word(4)));
        // Scales with the number requested, not the number erased: 200 ms and a request for 3
        // delay the reply by 600 ms.
        if (Config.eraseMs > 0) usleep(useconds_t(Config.eraseMs) * 1000 * useconds_t(word(4)));
        Log("ERASED count=%d", erased);
        *reply = ReplyHeader(kReplyEraseBatch, sequence, 0);
        break;
    }
    case kCmdFileOpen: {
        // Here the text starts at byte 20, after the word at 16, so header, word and terminating
        // zero make 21.
        if (!RequestText(request, length, 20, &text) || length != text.size() + 21) return false;
        std::string host;
        struct stat st{};
        int slot = FreeSlot(Files);
        FILE* file = nullptr;
        // Opens only for a word of 1, with a slot free, and only regular files, so a folder's path
        // is answered as missing.
        if (word(4) == 1 && slot >= 0 && ResolvePath(text, &host) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            file = std::fopen(host.c_str(), "rb");
        // Reports success together with an invalid handle. The file is closed first because no
        // slot would own it.
        if (Config.openNegative) {
            if (file) std::fclose(file);
            *reply = ReplyHeader(DefaultReplyCode(code), sequence, 0);
            AppendWord(*reply, 0xFFFFFFFFu);
            break;
        }
        if (!file) {
            *reply = ReplyHeader(DefaultReplyCode(code), sequence, kMissingResult);
            AppendWord(*reply, 0xFFFFFFFFu);
            break;
        }
        Files[slot] = {true, file};
        *reply = ReplyHeader(DefaultReplyCode(code), sequence, 0);
        AppendWord(*reply, uint32_t(slot));
        break;
    }
    case kCmdFileClose:
        if (!fixed(20)) return false;
        if (ValidHandle(Files, word(4))) {
            std::fclose(Files[word(4)].file);
            // Frees the slot; a further request with the old handle is answered as missing until
            // the slot is reused.
            Files[word(4)] = {};
            *reply = ReplyHeader(DefaultReplyCode(code), sequence, 0);
        } else {
            *reply = ReplyHeader(DefaultReplyCode(code), sequence, kMissingResult);
        }
        break;
    case kCmdFileSeek: {
        if (!fixed(28)) return false;
        // An origin above 2 gets the missing result, not the refusal given to a malformed request.
        if (!ValidHandle(Files, word(4)) || word(5) > 2) {
            *reply = ReplyHeader(kReplyFileSeek, sequence, kMissingResult);
            AppendWord(*reply, 0);
            break;
        }
        FILE* file = Files[word(4)].file;
        int whence = word(5) == 0 ? SEEK_SET : word(5) == 1 ? SEEK_CUR : SEEK_END;
        // The offset is signed so that a seek can go backwards: 0xFFFFFFFC means 4 bytes back.
        bool ok = std::fseek(file, long(int32_t(word(6))), whence) == 0;
        *reply = ReplyHeader(kReplyFileSeek, sequence, ok ? 0 : kMissingResult);
        AppendWord(*reply, uint32_t(std::ftell(file)));
        break;
    }
    case kCmdFileReadChunk: {
        // Asking for more than 9308 bytes counts as malformed, which also bounds the buffer below.
        if (!fixed(24) || word(5) > 9308) return false;
        if (!ValidHandle(Files, word(4))) {
            *reply = ReplyHeader(kReplyFileReadChunk, sequence, kMissingResult);
            AppendWord(*reply, 0);
            AppendWord(*reply, 0);
            AppendWord(*reply, 0);
            AppendWord(*reply, 0);
            break;
        }
        Bytes data(word(5));
        // Near the end of the file this reads less than requested. At the end the reply reports
        // success with a count of 0.
        size_t got = std::fread(data.data(), 1, data.size(), Files[word(4)].file);
        data.resize(got);
        // The count sent can be made to differ from the data. After reading 500 bytes,
        // chunkOvercount alone claims 600, while chunkZero sends no data at all; in both cases the
        // file position has moved on.
        uint32_t told = uint32_t(got);
        if (Config.chunkZero) told = 0;
        if (Config.chunkOvercount) told = uint32_t(got) + 100;
        *reply = ReplyHeader(kReplyFileReadChunk, sequence, 0);
        AppendWord(*reply, 0);
        AppendWord(*reply, 0);
        AppendWord(*reply, told);
        AppendWord(*reply, 0);
        if (!Config.chunkZero) reply->insert(reply->end(), data.begin(), data.end());
        break;
    }
    case kCmdFileSize: {
        if (!fixed(20)) return false;
        if (!ValidHandle(Files, word(4))) {
            *reply = ReplyHeader(DefaultReplyCode(code), sequence, kMissingResult);
            AppendWord(*reply, 0);
            break;
        }
        struct stat st{};
        // Asks the open file for its size, which leaves the read position where it was.
        fstat(fileno(Files[word(4)].file), &st);
        *reply = ReplyHeader(DefaultReplyCode(code), sequence, 0);
        AppendWord(*reply, uint32_t(st.st_size));
        break;
    }
    case kCmdFileDelete: {
        if (!RequestText(request, length, 16, &text) || length != text.size() + 17) return false;
        std::string host;
        struct stat st{};
        // Each test guards the next, so unlink is reached only for an existing regular file;
        // folders are never deleted.
        bool ok = ResolvePath(text, &host) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                  unlink(host.c_str()) == 0;
        if (ok) Log("DELETED \"%s\"", text.c_str());
        *reply = ReplyHeader(kReplyFileDelete, sequence, ok ? 0 : kMissingResult);
        break;
    }
    case kCmdListOpen: {
        if (!RequestText(request, length, 16, &text) || length != text.size() + 17) return false;
        std::string host;
        int slot = FreeSlot(Listings);
        std::vector<CardEntry> entries;
        bool isRoot = false;
        bool ok = slot >= 0 && ResolvePath(text, &host);
        if (ok) {
            // Without its drive prefix "A:\" is nothing but separators and counts as the root,
            // which ListFolder lists without "." and "..".
            std::string stripped = text.size() >= 2 && text[1] == ':' ? text.substr(2) : text;
            isRoot = stripped.find_first_not_of("\\/") == std::string::npos;
            ok = ListFolder(host, isRoot, &entries);
        }
        if (!ok) {
            *reply = ReplyHeader(kReplyListOpen, sequence, kMissingResult);
            AppendWord(*reply, 0xFFFFFFFFu);
            break;
        }
        Listings[slot].used = true;
        Listings[slot].entries = std::move(entries);
        Listings[slot].next = 0;
        *reply = ReplyHeader(kReplyListOpen, sequence, 0);
        AppendWord(*reply, uint32_t(slot));
        break;
    }
    case kCmdListPrepare:
        // Checks the handle and changes nothing; the entries were already read at ListOpen.
        if (!fixed(20)) return false;
        *reply = ReplyHeader(kReplyListPrepare, sequence, ValidHandle(Listings, word(4)) ? 0 : kMissingResult);
        break;
    case kCmdListRead: {
        if (!fixed(28)) return false;
        if (!ValidHandle(Listings, word(4))) {
            *reply = ReplyHeader(kReplyListRead, sequence, kMissingResult);
            // The 20-byte header plus a two-byte count, which stays 0.
            reply->resize(22, 0);
            break;
        }
        OpenListing& listing = Listings[word(4)];
        size_t fit = (kReplyLimit - kListEntriesOffset) / kCameraListEntrySize;
        // The smallest of what was requested, what fits in kReplyLimit, what is left, and the
        // largest count that leaves the more flag's bit free.
        size_t count = std::min({size_t(word(5)), fit, listing.entries.size() - listing.next, size_t(kLengthMask)});
        bool more = listing.next + count < listing.entries.size();
        *reply = ReplyHeader(kReplyListRead, sequence, 0);
        reply->resize(22, 0);
        PutHalf(&(*reply)[kListCountOffset], uint16_t(count | (more ? kMoreFlag : 0)));
        for (size_t i = 0; i < count; ++i) {
            const CardEntry& e = listing.entries[listing.next + i];
            // Starts as zeros, so bytes 1 to 4 and the unused end of a short name stay 0.
            uint8_t raw[kCameraListEntrySize] = {};
            raw[0] = e.directory ? 0x10 : 0x20;
            PutWord(raw + 5, e.time);
            std::memcpy(raw + 9, e.name.data(), std::min<size_t>(12, e.name.size()));
            reply->insert(reply->end(), raw, raw + kCameraListEntrySize);
        }
        // The next read goes on from here. Once all entries are sent, reads succeed with a count
        // of 0 and no more flag.
        listing.next += count;
        break;
    }
    case kCmdListClose:
        if (!fixed(20)) return false;
        if (ValidHandle(Listings, word(4))) {
            Listings[word(4)] = {};
            *reply = ReplyHeader(kReplyListClose, sequence, 0);
        } else {
            *reply = ReplyHeader(kReplyListClose, sequence, kMissingResult);
        }
        break;
    default:
        // An unknown command is treated like a malformed one: HandleRequest sends the refusal.
        return false;
    }
    FinishLength(*reply);
    return true;
}

const char* CommandName(uint32_t code) {
    switch (code) {
    case kCmdQueryStatus: return "QueryStatus";
    case kCmdQueryCameraInfo: return "QueryCameraInfo";
    case kCmdQueryPowerState: return "QueryPowerState";
    case kCmdQueryStorageRoot: return "QueryStorageRoot";
    case kCmdQueryStorageSize: return "QueryStorageSize";
    case kCmdQueryClock: return "QueryClock";
    case kCmdSetClock: return "SetClock";
    case kCmdSetOwner: return "SetOwner";
    case kCmdQueryLevel: return "QueryLevel";
    case kCmdEraseBatch: return "EraseBatch";
    case kCmdFileOpen: return "FileOpen";
    case kCmdFileClose: return "FileClose";
    case kCmdFileSeek: return "FileSeek";
    case kCmdFileReadChunk: return "FileReadChunk";
    case kCmdFileSize: return "FileSize";
    case kCmdFileDelete: return "FileDelete";
    case kCmdListOpen: return "ListOpen";
    case kCmdListPrepare: return "ListPrepare";
    case kCmdListRead: return "ListRead";
    case kCmdListClose: return "ListClose";
    default: return "unknown";
    }
}

// The request's words and text as the log shows them.
std::string Describe(const uint8_t* request, size_t length) {
    std::string out;
    char part[64];
    // Shows up to four words after the header, numbered as word(n) in Answer. Where a text starts
    // at byte 16, its characters appear as numbers here.
    for (size_t at = 16; at + 4 <= length && at < 32; at += 4) {
        std::snprintf(part, sizeof part, "%sw%zu=%u", out.empty() ? "" : " ", at / 4, GetWord(request + at));
        out += part;
    }
    std::string text;
    size_t textAt = GetWord(request + kCodeOffset) == kCmdFileOpen ? 20 : 16;
    if (length > textAt && RequestText(request, length, textAt, &text) && !text.empty() &&
        (GetWord(request + kCodeOffset) & 0xFF000000u) == 0xA0000000u) {
        out += " path=\"" + text + "\"";
    }
    return out;
}

void HandleRequest(const uint8_t* packet) {
    ++RequestCount;
    uint16_t lengthWord = GetHalf(packet + kLengthOffset);
    const uint8_t* request = packet + kPayloadOffset;
    size_t used = lengthWord & kLengthMask;
    uint32_t code = GetWord(request + kCodeOffset);
    uint32_t total = GetWord(request + kTotalLengthOffset);
    bool isStatus = code == kCmdQueryStatus;
    // A status request has only 12 bytes and no sequence number to read.
    uint32_t sequence = isStatus ? 0 : GetWord(request + kSequenceOffset);
    if (isStatus)
        Log("REQUEST code=0x%08X %s length=%u", code, CommandName(code), total);
    else
        Log("REQUEST code=0x%08X %s length=%u seq=%u %s", code, CommandName(code), total, sequence,
            used > kPayloadSize ? "" : Describe(request, std::min<size_t>(used, total)).c_str());
    ReplyContext context{code, CountReply(code)};
    if (Config.silent || ReplyFault(FaultKind::Silence, context)) {
        Log("FAULT silence");
        return;
    }
    Bytes reply;
    // A refused request changes nothing on the card or in the camera's state.
    const bool refuse = ReplyFault(FaultKind::Refuse, context) != nullptr;
    // The length word carries the request's length in its low byte; both must agree and fit a packet.
    bool wellFormed = used <= kPayloadSize && total >= 12 && total <= kPayloadSize && (total & 0xFF) == used &&
                      (lengthWord & kMoreFlag) == 0 && (refuse || Answer(code, request, total, sequence, &reply));
    // Malformed requests are sorted out first, so they get the bare 20-byte refusal even when a
    // Refuse fault matches.
    if (!wellFormed) {
        Log("REFUSED code=0x%08X length=%u packet-length=%zu", code, total, used);
        reply = ReplyHeader(DefaultReplyCode(code), sequence, kRefusedResult);
        FinishLength(reply);
    } else if (refuse) {
        Log("FAULT refuse");
        reply = ReplyHeader(DefaultReplyCode(code), sequence, kRefusedResult);
        // Four zero words follow the header, which makes this refusal 36 bytes long.
        for (int i = 0; i < 4; ++i) AppendWord(reply, 0);
        FinishLength(reply);
    }
    // Comes last so that it can stretch any reply, a refusal included. The original bytes stay in
    // front of the padding.
    if (ReplyFault(FaultKind::Overlong, context)) {
        Log("FAULT overlong");
        reply.resize(kOverlongSize, 0x77);
        FinishLength(reply);
    }
    SendReply(reply, context);
}

void HandleGreeting() {
    Log("GREETING");
    // Greetings are counted under a key of their own, so a fault can name that key as its command.
    ReplyContext context{kGreetingKey, CountReply(kGreetingKey)};
    if (Config.silent || ReplyFault(FaultKind::Silence, context)) {
        Log("FAULT silence");
        return;
    }
    Bytes reply(20, 0);
    PutWord(&reply[kCodeOffset], 0x60020000);
    PutWord(&reply[kTotalLengthOffset], 20);
    PutWord(&reply[kGreetingModelOffset], Config.model);
    reply[kGreetingMaskOffset] = Config.mask;
    if (ReplyFault(FaultKind::Overlong, context)) {
        Log("FAULT overlong");
        reply.resize(kOverlongSize, 0x77);
    }
    SendReply(reply, context);
}

void HandleRate(uint8_t code) {
    uint32_t baud = LineBaud();
    if (Config.silent) {
        Log("RATE code=%u silent", code);
        return;
    }
    if (baud != 9600) {
        // A rate command arriving at another rate is noise to the camera.
        Log("RATE code=%u ignored", code);
        return;
    }
    // An empty list of accepted codes refuses every rate.
    bool accept = false;
    for (int c : Config.accepted) accept = accept || c == code;
    Log("RATE code=%u %s", code, accept ? "accepted" : "refused");
    uint8_t answer = accept ? 0 : 1;
    // The answer is a single bare byte, 0 for accepted and 1 for refused. It bypasses SendPacket,
    // so a burst's carry does not touch it.
    LineWrite(&answer, 1);
}

}  // namespace

void HandleItem(const Item& item) {
    switch (item.kind) {
    case ItemKind::None: return;
    case ItemKind::Greeting: HandleGreeting(); return;
    case ItemKind::Rate: HandleRate(item.rate); return;
    case ItemKind::Resume: Log("RESUME"); return;
    case ItemKind::Packet: break;
    }
    // A damaged packet is only logged. It gets no answer, and its request is not counted.
    switch (CheckPacket(item.packet)) {
    case PacketCheck::Framing: Log("BADPACKET framing"); return;
    case PacketCheck::Crc: Log("BADPACKET crc"); return;
    case PacketCheck::Good: break;
    }
    switch (item.packet[kTypeOffset]) {
    case kTypeData: HandleRequest(item.packet); return;
    case kTypeClose: Log("CLOSE"); return;
    // SendReply takes the acknowledgements it waits for itself, so one that arrives here belongs
    // to no reply in progress.
    case kTypeAck: Log("ACK-STRAY tag=%u", item.packet[kNumberOffset]); return;
    default: Log("PACKET-UNKNOWN type=0x%02X", item.packet[kTypeOffset]); return;
    }
}

// Restarts the random sequence. The same seed repeats the same faults only if the traffic and the
// configured faults are the same too.
void SeedFaults(unsigned seed) { Random.seed(seed); }

}  // namespace emu
