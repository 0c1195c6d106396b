// The request frame, one exchange and the retry pattern, shared by the camera commands and the
// camera file operations.
#include "exchange.h"

#include <cstring>

#include "commands.h"
#include "protocol.h"

using namespace wire;

namespace {

size_t LastReplyLength = 0;
bool LastExchangeAnswered = false;

}  // namespace

void BuildRequest(uint32_t code, uint32_t length) {
    PutWord(RequestBuffer + 0, 0);
    PutWord(RequestBuffer + kCodeOffset, code);
    PutWord(RequestBuffer + kTotalLengthOffset, length);
    PutWord(RequestBuffer + kSequenceOffset, uint32_t(NextSequence()));
}

// On failure nothing is written and end keeps its value; the terminating zero counts towards the
// limit too.
bool PutRequestText(uint32_t offset, const char* text, uint32_t* end) {
    size_t n = std::strlen(text);
    if (offset + n + 1 > kMaxRequestLength) return false;
    std::memcpy(RequestBuffer + offset, text, n + 1);
    *end = uint32_t(offset + n + 1);
    return true;
}

int16_t ExchangeRequest(uint32_t length) {
    LastReplyLength = 0;
    int16_t rc = SendRequest(RequestBuffer, length);
    if (rc == 0) rc = ReceiveReply(ReplyBuffer, kReplyBufferSize, &LastReplyLength);
    // Words past a short reply then read as 0 instead of what an earlier, longer reply left there.
    // A failed exchange skips this, so the buffer may still hold old words.
    if (rc == 0) std::memset(ReplyBuffer + LastReplyLength, 0, kReplyBufferSize - LastReplyLength);
    LastExchangeAnswered = rc == 0;
    return rc;
}

bool CameraAnswered() { return LastExchangeAnswered; }

int16_t JudgeReply(int16_t exchange) {
    if (exchange != 0) return exchange;
    return IsFailureResult(ReplyWord(4)) ? -1 : 0;
}

uint32_t ReplyWord(int n) { return GetWord(ReplyBuffer + 4 * n); }

void ClearReplyWord(int n) { PutWord(ReplyBuffer + 4 * n, 0); }

size_t ReplyLength() { return LastReplyLength; }

// A reply judged good but never accepted still ends in 0, so a caller that passes accept() must
// check the values it took.
int16_t RunWithRetries(uint32_t (*build)(const void*), const void* context, bool (*accept)(const void*)) {
    int16_t status = 0;
    for (int attempt = 1;; ++attempt) {
        // The link error is sticky: left set, it would turn every read and write of this attempt
        // into a no-op.
        SetLinkError(0);
        uint32_t length = build(context);
        int16_t rc = length ? ExchangeRequest(length) : int16_t(LINKERR_FRAME);
        status = JudgeReply(rc);
        bool accepted = !accept || accept(context);
        if (status == 0 && accepted) return 0;
        // The last attempt leaves before the recovery, so four attempts have at most three
        // recoveries between them.
        if (attempt >= kRetryAttempts) break;
        if (QueryStatus(&CameraStatus) != 0) break;
        ResyncCamera();
    }
    return status;
}
