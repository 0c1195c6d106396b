// The camera's own commands: status, identity, power, storage, clock, owner,
// level and erasing, and the resynchronisation.
#include "commands.h"

#include <cstring>

#include "../base/progress.h"
#include "camera_ui.h"
#include "exchange.h"
#include "files.h"
#include "protocol.h"

using namespace wire;

StatusRecord CameraStatus;

namespace {

constexpr int kStatusAttempts = 2;
constexpr uint32_t kStatusRequestLength = 12;
constexpr uint32_t kStorageRootWord = 30;
constexpr int kEraseBatch = 5;
constexpr uint32_t kErasePerPicture = 1500;

bool CameraMode() { return StorageMode != kStorageLocal; }

}  // namespace

// Any reply counts as success here; the result word is not judged. It has its own two attempts and
// must not use RunWithRetries, which calls it. A null record just tests whether the camera
// answers, but ReplyBuffer is overwritten all the same.
int16_t QueryStatus(StatusRecord* record) {
    int16_t rc = 0;
    for (int attempt = 0; attempt < kStatusAttempts; ++attempt) {
        SetLinkError(0);
        BuildRequest(kCmdQueryStatus, kStatusRequestLength);
        rc = ExchangeRequest(kStatusRequestLength);
        if (rc == 0) break;
    }
    if (rc != 0) return rc;
    if (record)
        for (int i = 0; i < 7; ++i) record->words[i] = ReplyWord(5 + i);
    return 0;
}

namespace {

// A read-only query with no parameters: the result word and the reply words it reads are
// cleared first, so that they stay 0 unless a reply arrived.
uint32_t BuildPlainQuery(const void* context) {
    ClearReplyWord(4);
    ClearReplyWord(5);
    ClearReplyWord(6);
    ClearReplyWord(7);
    ClearReplyWord(8);
    const uint32_t code = *static_cast<const uint32_t*>(context);
    BuildRequest(code, 16);
    return 16;
}

// The camera information takes any result word: a nonzero one means nothing to copy.
int16_t RunPlainQuery(uint32_t code) { return RunWithRetries(BuildPlainQuery, &code); }

}  // namespace

CameraInfoReply ParseCameraInfoReply(const uint8_t* reply) {
    const uint32_t told = GetWord(reply + kTotalLengthOffset);
    size_t length = told > 12 ? told - 12 : 0;
    if (length > kCameraInfoBufferSize - 1) length = kCameraInfoBufferSize - 1;
    return {GetWord(reply + kResultOffset) == 0, length};
}

int16_t QueryCameraInfo(uint8_t* buffer) {
    // Under the retry pattern, but a result word the camera sets is an answer, not a failure.
    const uint32_t code = kCmdQueryCameraInfo;
    int16_t rc = 0;
    for (int attempt = 1;; ++attempt) {
        SetLinkError(0);
        rc = ExchangeRequest(BuildPlainQuery(&code));
        if (rc == 0 || attempt >= kRetryAttempts || QueryStatus(&CameraStatus) != 0) break;
        ResyncCamera();
    }
    if (rc != 0) return rc;
    const CameraInfoReply reply = ParseCameraInfoReply(ReplyBuffer);
    if (!reply.given) return 0;
    // The data the length word counts, bounded by what arrived too; the buffer's last byte stays
    // zero so that its strings end inside it.
    size_t count = reply.length;
    size_t arrived = ReplyLength() > kReplyDataOffset ? ReplyLength() - kReplyDataOffset : 0;
    if (count > arrived) count = arrived;
    std::memcpy(buffer, ReplyBuffer + kReplyDataOffset, count);
    std::memset(buffer + count, 0, kCameraInfoBufferSize - count);
    return 0;
}

namespace {

uint32_t BuildPowerState(const void*) {
    ClearReplyWord(4);
    ClearReplyWord(5);
    BuildRequest(kCmdQueryPowerState, 16);
    return 16;
}

}  // namespace

int16_t QueryPowerState(int32_t* value) {
    if (!CameraMode()) return 0;
    int16_t rc = RunWithRetries(BuildPowerState, nullptr);
    *value = int32_t(ReplyWord(5));
    return rc;
}

namespace {

uint32_t BuildStorageRoot(const void*) {
    ClearReplyWord(4);
    BuildRequest(kCmdQueryStorageRoot, 20);
    PutWord(RequestBuffer + kParamsOffset, kStorageRootWord);
    return 20;
}

// The text goes in first because the header needs the total length, known only from where the text
// ends. A zero word follows the terminator directly, at whatever byte offset that is, and is
// counted in the length.
uint32_t BuildStorageSize(const void* context) {
    const char* path = static_cast<const char*>(context);
    ClearReplyWord(4);
    ClearReplyWord(5);
    ClearReplyWord(6);
    uint32_t end = 0;
    if (!PutRequestText(kParamsOffset, path, &end) || end + 4 > kMaxRequestLength) return 0;
    BuildRequest(kCmdQueryStorageSize, end + 4);
    PutWord(RequestBuffer + end, 0);
    return end + 4;
}

}  // namespace

int16_t QueryStorageRoot(char* text) {
    if (!CameraMode()) return 0;
    int16_t rc = RunWithRetries(BuildStorageRoot, nullptr);
    if (rc != 0) return rc;
    // Leaves room for the terminator in the caller's 260 characters. The limit then shrinks to
    // what arrived, so a text without a terminator ends with the reply.
    size_t limit = kCatalogRootSize - 1;
    size_t arrived = ReplyLength() > kReplyDataOffset ? ReplyLength() - kReplyDataOffset : 0;
    if (limit > arrived) limit = arrived;
    const char* source = reinterpret_cast<const char*>(ReplyBuffer + kReplyDataOffset);
    size_t n = strnlen(source, limit);
    std::memcpy(text, source, n);
    text[n] = 0;
    return 0;
}

int16_t QueryStorageSize(const char* path, uint32_t* size, uint32_t* second) {
    if (!CameraMode()) return 0;
    *second = 0;
    uint32_t end = 0;
    // A path too long for a request is no answer of the camera's: the command fails at once.
    if (!PutRequestText(kParamsOffset, path, &end) || end + 4 > kMaxRequestLength) return -1;
    int16_t rc = RunWithRetries(BuildStorageSize, path);
    if (rc != 0) return rc;
    *size = ReplyWord(5);
    *second = ReplyWord(6);
    return 0;
}

int16_t QueryClock(int32_t* first, int32_t* second) {
    if (!CameraMode()) return 0;
    int16_t rc = RunPlainQuery(kCmdQueryClock);
    if (rc != 0) return rc;
    *first = int32_t(ReplyWord(5));
    *second = int32_t(ReplyWord(6));
    return 0;
}

// Sent once, without the retry pattern: a link error or refusal goes straight to the caller.
int16_t SetClock(int32_t first, int32_t second) {
    if (!CameraMode()) return 0;
    BuildRequest(kCmdSetClock, 24);
    PutWord(RequestBuffer + 16, uint32_t(first));
    PutWord(RequestBuffer + 20, uint32_t(second));
    return JudgeReply(ExchangeRequest(24));
}

int16_t SetOwner(const char* text) {
    if (!CameraMode()) return 0;
    uint32_t end = 0;
    if (!PutRequestText(kParamsOffset, text, &end)) return -1;
    BuildRequest(kCmdSetOwner, end);
    return JudgeReply(ExchangeRequest(end));
}

int16_t QueryLevel(uint32_t* record) {
    if (!CameraMode()) return 0;
    int16_t rc = RunPlainQuery(kCmdQueryLevel);
    if (rc != 0) return rc;
    // Copies from word 0, so the record begins with the reply's header, and record[4] is the
    // result word.
    for (int i = 0; i < 9; ++i) record[i] = ReplyWord(i);
    return 0;
}

namespace {

uint32_t BuildEraseBatch(const void* context) {
    BuildRequest(kCmdEraseBatch, 20);
    PutWord(RequestBuffer + kParamsOffset, uint32_t(*static_cast<const int32_t*>(context)));
    return 20;
}

}  // namespace

int16_t ErasePictures(int32_t* count) {
    if (!CameraMode()) return 0;
    int32_t total = *count;
    int32_t done = 0;
    int32_t previous = 0;  // no raise before the first batch: the default covers one batch
    while (done < total) {
        StallTimeout += kErasePerPicture * uint32_t(previous);
        int32_t batch = total - done < kEraseBatch ? total - done : kEraseBatch;
        int16_t rc = RunWithRetries(BuildEraseBatch, &batch);
        if (rc != 0) {
            StallTimeout = kDefaultStallTimeout;
            return rc;
        }
        done += batch;
        previous = batch;
        CameraShowProgress(int16_t(int64_t(done) * kProgressSteps / total));
    }
    *count = done;
    StallTimeout = kDefaultStallTimeout;
    return 0;
}

// Opens a listing of the gallery's folder and closes it again, ignoring the results. It uses both
// protocol buffers and changes what CameraAnswered reports.
void ResyncCamera() {
    SetLinkError(0);
    uint32_t end = 0;
    if (!PutRequestText(kParamsOffset, CatalogRoot, &end)) return;
    BuildRequest(kCmdListOpen, end);
    // Without a reply, word 5 could be a leftover, so the close is sent with handle 0 instead.
    if (ExchangeRequest(end) != 0) ClearReplyWord(5);
    // Read before the close is exchanged, because that reply replaces this one.
    uint32_t listing = ReplyWord(5);
    SetLinkError(0);
    BuildRequest(kCmdListClose, 20);
    PutWord(RequestBuffer + kParamsOffset, listing);
    ExchangeRequest(20);
}
