// The request frame, one exchange and the retry pattern, shared by the camera
// commands and the camera file operations.
#pragma once

#include <cstdint>

#include "link.h"

// Starts a request in RequestBuffer: reserved word, code, length and a new sequence number.
void BuildRequest(uint32_t code, uint32_t length);
// Writes a zero-terminated text at offset; false when the request would grow past what one packet carries.
bool PutRequestText(uint32_t offset, const char* text, uint32_t* end);

// SendRequest, then ReceiveReply into ReplyBuffer; the buffer beyond the reply is zeroed.
int16_t ExchangeRequest(uint32_t length);
// The exchange's status judged by the result word: -1 for a result with top bits 0010.
int16_t JudgeReply(int16_t exchange);
uint32_t ReplyWord(int n);
void ClearReplyWord(int n);
// Bytes of the last reply.
size_t ReplyLength();

// True when the last exchange of a command brought the camera's reply, so that its failure is
// the camera's answer; false when the exchange itself failed (the camera may be gone).
bool CameraAnswered();

constexpr int kRetryAttempts = 4;
// Up to kRetryAttempts attempts with a status request and a resynchronisation between
// them. build() builds the request and returns its length (0: it cannot be
// sent); accept(), called after every attempt, takes the reply's values and
// says whether they are acceptable.
int16_t RunWithRetries(uint32_t (*build)(const void*), const void* context, bool (*accept)(const void*) = nullptr);
