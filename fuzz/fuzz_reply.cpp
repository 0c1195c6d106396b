// Fuzz target: the reply receiver, fed packets and groups as the camera sends them. The first
// two bytes choose the receiving buffer's size; the rest is the line. A second reply is read from
// whatever the first left on the line.
#include <vector>

#include "link.h"
#include "fuzz_port.h"
#include "protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t capacity = 1 + (size_t(data[0] | data[1] << 8) % kReplyBufferSize);
    FuzzPortFeed(data + 2, size - 2);
    LinkReset();
    AllocateLinkBuffers();
    if (LinkOpen(1) != 0) __builtin_trap();
    for (int reply = 0; reply < 2; ++reply) {
        // Exactly the buffer's size, so that any write past it is caught.
        std::vector<uint8_t> buffer(capacity);
        size_t length = 0;
        int16_t rc = ReceiveReply(buffer.data(), buffer.size(), &length);
        if (length > capacity) __builtin_trap();
        if (rc != 0 && rc != LINKERR_FRAME && rc != LINKERR_RETRIES && rc != LINKERR_PORT) __builtin_trap();
        SetLinkError(0);
        if (FuzzPortLeft() == 0) break;
    }
    return 0;
}
