// The camera link: serial port driver, packet exchange, connection, commands and
// file operations, each layer using only the one below it.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Serial port driver
// ---------------------------------------------------------------------------

enum : int16_t {
    PORT_PROBE = 1,
    PORT_OPEN = 2,
    PORT_CLOSE = 3,
    PORT_SET_SPEED = 4,
    PORT_QUERY_MAX_SPEED = 5,
    PORT_GET_SPEED = 6,
    PORT_TRANSACT = 7,
    PORT_READ = 8,
    PORT_WRITE = 9,
    PORT_NOP = 10,
    PORT_BREAK = 11,
};

enum : int16_t {
    PORTERR_TIMEOUT = -101,
    PORTERR_IO = -103,
    PORTERR_BADOP = -110,
    PORTERR_NOPORT = -199,
};

// The five parameter words of a port operation; each operation reads only the
// words it needs.
struct PortParams {
    uint32_t portOrSpeed;       // word 0: port number 1..4 or speed code
    const uint8_t* sendData;    // word 1
    uint8_t* receiveData;       // word 2
    uint32_t sendLength;        // word 3
    uint32_t receiveLength;     // word 4
};

int16_t PortDriverCall(int16_t op, PortParams* params);

extern int16_t SpeedCode;       // speed applied at the next open
extern int16_t MaxSpeedCode;    // result of the last PORT_QUERY_MAX_SPEED
extern uint32_t StallTimeout;   // ms a transfer may go without moving a byte

constexpr uint32_t kDefaultStallTimeout = 6000;

// Bits per second that the port is set to for a speed code (9600 for unknown codes).
uint32_t BaudForSpeedCode(int16_t code);
// The speed code for a port's highest rate (a Win32 BAUD_ flag).
int16_t SpeedCodeForMaxBaud(uint32_t maxBaud);
// Flushes the open port's buffers.
void PortFlush();
// Waits ms milliseconds on the tick counter; only PortWaitHook runs meanwhile.
void PortPause(uint32_t ms);
// Called over and over while the driver waits for the line (a pause, a read or write that
// moved nothing), so that the window's thread can keep its windows painted and read its Stop
// button; returning false ends the wait at once: the transfer gives PORTERR_TIMEOUT, as a
// stall would. Null: the driver only waits.
extern bool (*PortWaitHook)();

// ---------------------------------------------------------------------------
// Packet exchange
// ---------------------------------------------------------------------------

enum : int16_t {
    LINKERR_FRAME = -1,
    LINKERR_RETRIES = -7,
    LINKERR_PORT = -9,
};

constexpr size_t kRequestBufferSize = 300;
constexpr size_t kReplyBufferSize = 16512;
constexpr size_t kCameraInfoBufferSize = 600;

// Protocol work buffers; they live for the whole module and are zeroed by
// AllocateProtocolBuffers at the main window's creation.
extern uint8_t RequestBuffer[kRequestBufferSize];
extern uint8_t ReplyBuffer[kReplyBufferSize];
extern uint8_t CameraInfoBuffer[kCameraInfoBufferSize];
bool AllocateProtocolBuffers();
void FreeProtocolBuffers();

int16_t LinkProbe(int16_t port);
int16_t LinkOpen(int16_t port);
int16_t LinkClose();
int16_t LinkReset();
int16_t LinkTransact(const uint8_t* send, uint8_t* receive, uint32_t sendLength, uint32_t receiveLength);
int16_t LinkWrite(const uint8_t* buffer, uint32_t length);
int16_t LinkRead(uint8_t* buffer, uint32_t length);
int16_t LinkBreak();
int16_t LinkCheck();
int16_t GetLinkError();
void SetLinkError(int16_t code);
// PORT_SET_SPEED, and the port flush, for the speed negotiation.
int16_t LinkSetSpeed(int16_t code);
void LinkFlush();

// Link buffers, taken at each connection and given back at disconnection.
constexpr size_t kLinkScratchSize = 10240;
void AllocateLinkBuffers();
void FreeLinkBuffers();
uint8_t* LinkScratch();

int16_t NextSequence();
int16_t SendRequest(const uint8_t* request, uint32_t length);
// Receives one reply message; a reply that would not fit in capacity bytes is
// refused as a framing error. length, when given, receives the bytes assembled.
int16_t ReceiveReply(uint8_t* buffer, size_t capacity = kReplyBufferSize, size_t* length = nullptr);

// ---------------------------------------------------------------------------
// Connection and speed negotiation
// ---------------------------------------------------------------------------

enum : int16_t { CONNERR_SPEED_REFUSED = -114 };

extern bool CameraConnected;
extern uint32_t CameraModelCode;

void ProtocolSetup();
void ProtocolTeardown();
int16_t ConnectCamera(int16_t port);
int16_t DisconnectCamera();
int16_t NegotiateSpeed(int16_t port, int16_t best);
int16_t SpeedFromMask(uint8_t mask);

// ---------------------------------------------------------------------------
// Camera commands
// ---------------------------------------------------------------------------

// The seven words of the camera's status reply (reply words 5..11).
struct StatusRecord {
    uint32_t words[7];
};
extern StatusRecord CameraStatus;

int16_t QueryStatus(StatusRecord* record);
int16_t QueryCameraInfo(uint8_t* buffer);  // buffer of kCameraInfoBufferSize bytes
int16_t QueryPowerState(int32_t* value);
int16_t QueryStorageRoot(char* text);      // text of 260 characters
int16_t QueryStorageSize(const char* path, uint32_t* size, uint32_t* second);
int16_t QueryClock(int32_t* first, int32_t* second);
int16_t SetClock(int32_t first, int32_t second);
int16_t SetOwner(const char* text);
int16_t QueryLevel(uint32_t* record);      // nine words
int16_t ErasePictures(int32_t* count);
void ResyncCamera();
// True when the last exchange of a command brought the camera's reply, so that its failure is
// the camera's answer; false when the exchange itself failed (the camera may be gone).
bool CameraAnswered();

// Filled in by the user interface; the defaults show nothing.
// Draws progress step 0..21 on the status line (ShowProgress).
extern void (*ShowProgressHook)(int16_t step);
// Reports the first error condition of a status record as a message (ReportCameraStatus).
extern void (*ReportStatusHook)(const StatusRecord* record);
// Reads ProgressShown (default: not shown) and OperationRunning (default: running).
extern bool (*ProgressShownHook)();
extern bool (*OperationRunningHook)();

// ---------------------------------------------------------------------------
// File operations, on the camera or on local folders
// ---------------------------------------------------------------------------

constexpr int kCatalogRootSize = 260;

// 1: the file operations address the camera; 0: local files.
extern int StorageMode;
// The folder the gallery is loaded from; ResyncCamera lists it.
extern char CatalogRoot[kCatalogRootSize];

// A camera file or listing handle (negative when the camera refused an open),
// or the platform's file handle or listing block.
using FileHandle = intptr_t;
using ListingHandle = intptr_t;

// The unit of a folder listing.
struct ListingEntry {
    uint16_t inUse;          // nonzero: in use; 0 ends the listing
    uint8_t continuation;
    uint8_t attributes[5];
    uint32_t time;           // seconds, little-endian
    char name[12];           // 8.3 name, zero-padded, not terminated
};
static_assert(sizeof(ListingEntry) == 24);

constexpr int kListingEntries = 384;
constexpr int kListingSlots = kListingEntries + 1;
constexpr size_t kListingBufferSize = kListingSlots * sizeof(ListingEntry);  // 9240

constexpr uint32_t kMaxChunk = 9308;

enum : int32_t { FILE_MODE_READ = 1, FILE_MODE_WRITE = 2, FILE_MODE_READWRITE = 4, FILE_MODE_CREATE = 256 };
enum : int32_t { SEEK_ORIGIN_START = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

int16_t FileOpen(const char* path, int32_t mode, FileHandle* handle);
int16_t FileClose(FileHandle handle);
int16_t FileSize(FileHandle handle, uint32_t* size);
int16_t FileSeek(FileHandle handle, int32_t origin, int32_t offset, int32_t* position);
int16_t FileReadChunk(uint8_t* buffer, FileHandle handle, uint32_t* count);
int16_t FileReadWhole(uint8_t* buffer, FileHandle handle, uint32_t* size);
int16_t FileDelete(const char* path);
int16_t ListOpen(const char* path, ListingHandle* listing);
int16_t ListPrepare(ListingHandle listing);
int16_t ListRead(ListingEntry* entries, ListingHandle listing);  // entries: kListingSlots
int16_t ListClose(ListingHandle listing);
