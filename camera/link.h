// Packet exchange over the port driver: the protocol buffers, link operations, requests and replies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port.h"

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
