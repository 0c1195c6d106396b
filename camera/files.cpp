// The file operations: open, size, read, seek, close, delete and folder
// listings, on the camera's card or, by StorageMode, on local folders.
#include <cctype>
#include <cstring>

#include "../base/progress.h"
#include "commands.h"
#include "camera_ui.h"
#include "exchange.h"
#include "files.h"
#include "files_local.h"
#include "protocol.h"

using namespace wire;

int StorageMode = 0;
char CatalogRoot[kCatalogRootSize];

namespace {

constexpr int kChunkAttempts = 6;
constexpr uint32_t kListReadMaximum = 1000;

// Any value other than kStorageLocal addresses the camera.
bool CameraMode() { return StorageMode != kStorageLocal; }

int16_t RefuseOpen(const char*, int32_t, FileHandle*) { return -1; }
int16_t RefuseHandle(FileHandle) { return -1; }
int16_t RefuseSize(FileHandle, uint32_t*) { return -1; }
int16_t RefuseSeek(FileHandle, int32_t, int32_t, int32_t*) { return -1; }
int16_t RefuseRead(uint8_t*, FileHandle, uint32_t*) { return -1; }
int16_t RefusePath(const char*) { return -1; }
int16_t RefuseListOpen(const char*, ListingHandle*) { return -1; }
int16_t RefuseListRead(ListingEntry*, ListingHandle) { return -1; }
int16_t RefuseListClose(ListingHandle) { return -1; }
// Stands in for a missing backend, so that callers can use Local() without a null check. The stubs
// leave the output parameters untouched.
const LocalFileBackend kNoLocalFiles = {RefuseOpen, RefuseHandle, RefuseSize, RefuseSeek, RefuseRead,
                                        RefusePath, RefuseListOpen, RefuseListRead, RefuseListClose};
const LocalFileBackend* LocalFiles = nullptr;
const LocalFileBackend* Local() { return LocalFiles != nullptr ? LocalFiles : &kNoLocalFiles; }


// One request with a handle word and up to two more words.
uint32_t BuildHandleRequest(uint32_t code, uint32_t length, FileHandle handle, uint32_t second = 0, uint32_t third = 0) {
    BuildRequest(code, length);
    PutWord(RequestBuffer + 16, uint32_t(handle));
    // The length decides which words are sent: 20 carries the handle alone, 24 adds second and 28
    // adds third as well.
    if (length >= 24) PutWord(RequestBuffer + 20, second);
    if (length >= 28) PutWord(RequestBuffer + 24, third);
    return length;
}

// One request with a zero-terminated path; 0 when the path does not fit a request.
uint32_t BuildPathRequest(uint32_t code, const char* path, uint32_t* pathOffset = nullptr, uint32_t before = 0) {
    uint32_t offset = kParamsOffset + before;
    uint32_t end = 0;
    // The text goes in first because its end is the length that BuildRequest needs. A path that
    // does not fit therefore uses up no sequence number.
    if (!PutRequestText(offset, path, &end)) return 0;
    BuildRequest(code, end);
    if (pathOffset) *pathOffset = offset;
    return end;
}

// One attempt after clearing a pending link error.
int16_t SingleAttempt(uint32_t length) {
    SetLinkError(0);
    // A length of 0 comes from a builder whose path did not fit; nothing is sent for it.
    if (length == 0) return -1;
    return JudgeReply(ExchangeRequest(length));
}

struct OpenRequest {
    const char* path;
    int32_t mode;
    FileHandle* handle;
};

uint32_t BuildOpen(const void* context) {
    const OpenRequest* open = static_cast<const OpenRequest*>(context);
    // A reply that never comes leaves the handle negative.
    PutWord(ReplyBuffer + 20, 0xFFFFFFFFu);
    uint32_t end = 0;
    if (!PutRequestText(kParamsOffset + 4, open->path, &end)) return 0;
    BuildRequest(kCmdFileOpen, end);
    PutWord(RequestBuffer + kParamsOffset, uint32_t(open->mode));
    return end;
}

// Runs after failed attempts too, which is why BuildOpen presets the reply word to -1. A negative
// handle causes another attempt even when the result word reports no failure.
bool AcceptOpen(const void* context) {
    const OpenRequest* open = static_cast<const OpenRequest*>(context);
    *open->handle = FileHandle(int32_t(ReplyWord(5)));
    return *open->handle >= 0;
}

struct HandleRequest {
    uint32_t code;
    FileHandle handle;
};

uint32_t BuildHandleOnly(const void* context) {
    const HandleRequest* request = static_cast<const HandleRequest*>(context);
    // Clears the result and value words, so that those of an earlier reply cannot be taken for
    // this request's.
    ClearReplyWord(4);
    ClearReplyWord(5);
    return BuildHandleRequest(request->code, 20, request->handle);
}

}  // namespace

void RegisterLocalFiles(const LocalFileBackend* backend) { LocalFiles = backend; }

// Success needs both a return of 0 and a handle that is not negative: when every attempt is
// answered without a failure result but with a negative handle, the return is still 0.
int16_t FileOpen(const char* path, int32_t mode, FileHandle* handle) {
    if (!CameraMode()) return Local()->open(path, mode, handle);
    OpenRequest request{path, mode, handle};
    *handle = -1;
    return RunWithRetries(BuildOpen, &request, AcceptOpen);
}

int16_t FileClose(FileHandle handle) {
    if (!CameraMode()) return Local()->close(handle);
    HandleRequest request{kCmdFileClose, handle};
    return RunWithRetries(BuildHandleOnly, &request);
}

int16_t FileSize(FileHandle handle, uint32_t* size) {
    if (!CameraMode()) return Local()->size(handle, size);
    HandleRequest request{kCmdFileSize, handle};
    int16_t rc = RunWithRetries(BuildHandleOnly, &request);
    *size = rc == 0 ? ReplyWord(5) : 0;
    return rc;
}

// On the camera this is a single attempt. There position may be null, and it is left alone on
// failure.
int16_t FileSeek(FileHandle handle, int32_t origin, int32_t offset, int32_t* position) {
    if (!CameraMode()) return Local()->seek(handle, origin, offset, position);
    int16_t rc = SingleAttempt(BuildHandleRequest(kCmdFileSeek, 28, handle, uint32_t(origin), uint32_t(offset)));
    if (rc == 0 && position) *position = int32_t(ReplyWord(5));
    return rc;
}

// On entry count is the number of bytes wanted, on return the number copied. A return of 0 with a
// count of 0 means the camera delivered nothing. A pending link error is not cleared here, so the
// caller must do that first.
int16_t FileReadChunk(uint8_t* buffer, FileHandle handle, uint32_t* count) {
    if (!CameraMode()) return -1;
    uint32_t wanted = *count < kMaxChunk ? *count : kMaxChunk;
    *count = 0;
    BuildHandleRequest(kCmdFileReadChunk, 24, handle, wanted);
    int16_t rc = JudgeReply(ExchangeRequest(24));
    if (rc != 0) return rc;
    // Read as signed, so a negative count ends as nothing delivered rather than as a huge length.
    int32_t delivered = int32_t(ReplyWord(7));
    if (delivered < 1) return 0;
    // More than was asked for, or more than arrived, is refused.
    size_t arrived = ReplyLength() > kChunkHeaderSize ? ReplyLength() - kChunkHeaderSize : 0;
    if (uint32_t(delivered) > wanted || size_t(delivered) > arrived) return -1;
    std::memcpy(buffer, ReplyBuffer + kChunkHeaderSize, size_t(delivered));
    *count = uint32_t(delivered);
    return 0;
}

// Reads in chunks of at most kMaxChunk: a size of 20000 takes 9308, 9308 and then 1384 bytes. When
// the attempts for a chunk run out, size returns the bytes already in the buffer.
int16_t FileReadWhole(uint8_t* buffer, FileHandle handle, uint32_t* size) {
    if (!CameraMode()) {
        int16_t rc = Local()->read(buffer, handle, size);
        if (CameraProgressShown()) CameraShowProgress(kProgressSteps);
        return rc;
    }
    uint32_t total = *size;
    uint32_t done = 0;
    while (done < total) {
        uint32_t got = 0;
        for (int attempt = 1;; ++attempt) {
            SetLinkError(0);
            // Set again for each attempt, because FileReadChunk overwrites it with what it
            // delivered.
            got = total - done < kMaxChunk ? total - done : kMaxChunk;
            int16_t rc = FileReadChunk(buffer + done, handle, &got);
            if (rc == 0 && got > 0) break;
            if (rc == 0) rc = -1;  // a chunk that delivers nothing counts as a failed attempt
            if (attempt >= kChunkAttempts || QueryStatus(&CameraStatus) != 0) {
                *size = done;
                return rc;
            }
            int32_t position = 0;
            // The failed attempt may have moved the camera's file position, so it is put back to
            // the first byte still missing before the chunk is asked for again.
            FileSeek(handle, SEEK_ORIGIN_START, int32_t(done), &position);
        }
        done += got;
        if (CameraProgressShown()) {
            // The product is taken in 64 bits because it could overflow 32 for a large file. The
            // loop runs only while done is below total, so total is not 0 here.
            CameraShowProgress(int16_t(uint64_t(done) * kProgressSteps / total));
            // Stopping is noticed only between chunks and only while progress is shown.
            if (!CameraOperationRunning()) {
                ResyncCamera();
                return -1;
            }
        }
    }
    *size = done;
    return 0;
}

// One attempt on the camera: if its reply is lost, this reports a failure although the file may
// already be gone.
int16_t FileDelete(const char* path) {
    if (!CameraMode()) return Local()->remove(path);
    return SingleAttempt(BuildPathRequest(kCmdFileDelete, path));
}

int16_t ListOpen(const char* path, ListingHandle* listing) {
    if (!CameraMode()) return Local()->listOpen(path, listing);
    uint32_t length = BuildPathRequest(kCmdListOpen, path);
    int16_t rc = SingleAttempt(length);
    *listing = ListingHandle(int32_t(ReplyWord(5)));
    return rc;
}

// Local listings need no preparation, so this succeeds without calling the backend.
int16_t ListPrepare(ListingHandle listing) {
    if (!CameraMode()) return 0;
    return SingleAttempt(BuildHandleRequest(kCmdListPrepare, 20, listing));
}

int16_t ListRead(ListingEntry* entries, ListingHandle listing) {
    if (!CameraMode()) return Local()->listRead(entries, listing);
    int16_t rc = SingleAttempt(BuildHandleRequest(kCmdListRead, 28, listing, kListReadMaximum, 0));
    if (rc != 0) return rc;
    // One half-word holds both the entry count and the flag that more entries follow.
    uint16_t word = GetHalf(ReplyBuffer + kListCountOffset);
    size_t count = word & kLengthMask;
    uint8_t continuation = (word & kMoreFlag) ? 1 : 0;
    // Bounded by the listing's capacity and by the entries that actually arrived.
    size_t arrived = ReplyLength() > kListEntriesOffset ? (ReplyLength() - kListEntriesOffset) / kCameraListEntrySize : 0;
    if (count > arrived) count = arrived;
    if (count > size_t(kListingEntries)) count = kListingEntries;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = reinterpret_cast<uint8_t*>(&entries[i]);
        // The first field only has to be nonzero, and every entry gets the whole count: with three
        // entries, each holds 3. The camera's own bytes start at offset 3, the attributes.
        PutHalf(entry, uint16_t(count));
        entry[2] = continuation;
        std::memcpy(entry + 3, ReplyBuffer + kListEntriesOffset + i * kCameraListEntrySize, kCameraListEntrySize);
    }
    // The zero entry ends the listing. With a full 384 entries it lands at index 384, which is why
    // the caller's array needs kListingSlots elements.
    std::memset(&entries[count], 0, sizeof(ListingEntry));
    return 0;
}

int16_t ListClose(ListingHandle listing) {
    if (!CameraMode()) return Local()->listClose(listing);
    return SingleAttempt(BuildHandleRequest(kCmdListClose, 20, listing));
}

// Goes by the end of the path, ignoring case. In D:\CTG_0001 the eighth character from the end is
// the C, so it is a catalog folder; a trailing separator would shift the test by one and give
// Catalogs.
LocalListing LocalListingRule(const char* path) {
    size_t n = std::strlen(path);
    if (n >= 8 && std::toupper(uint8_t(path[n - 8])) == 'C' && std::toupper(uint8_t(path[n - 7])) == 'T' &&
        std::toupper(uint8_t(path[n - 6])) == 'G')
        return LocalListing::CatalogFolder;
    static const char kSamples[] = "SAMPLES";
    // Only the last seven characters are compared, so a longer folder name ending in SAMPLES
    // matches as well.
    if (n >= 7) {
        bool samples = true;
        for (size_t i = 0; i < 7; ++i)
            if (std::toupper(uint8_t(path[n - 7 + i])) != kSamples[i]) samples = false;
        if (samples) return LocalListing::Samples;
    }
    return LocalListing::Catalogs;
}

// 12 fills the entry's name field; 8 keeps just the folder name's first part.
size_t LocalListingNameLength(LocalListing rule) { return rule == LocalListing::Catalogs ? 8 : 12; }

bool LocalListingTakes(LocalListing rule, const char* name) {
    if (rule != LocalListing::Catalogs) return true;
    // A name shorter than three characters fails at its terminating zero, and nothing beyond that
    // is read.
    return std::toupper(uint8_t(name[0])) == 'C' && std::toupper(uint8_t(name[1])) == 'T' &&
           std::toupper(uint8_t(name[2])) == 'G';
}

// Stops at kListingEntries, which leaves the last slot free for the end marker. That marker is not
// written here.
bool AddLocalListingEntry(ListingEntry* entries, int* count, const char* name, LocalListing rule) {
    if (*count >= kListingEntries) return false;
    ListingEntry& entry = entries[*count];
    // Zeroes the attributes, the time and the padding after a short name; the code below sets none
    // of these.
    std::memset(&entry, 0, sizeof entry);
    entry.inUse = 1;
    entry.continuation = 1;
    // A longer name is cut at the rule's length. At the full 12 characters the field has no
    // terminating zero.
    size_t n = strnlen(name, LocalListingNameLength(rule));
    std::memcpy(entry.name, name, n);
    ++*count;
    return true;
}
