// The camera commands over the packet exchange: status, information, power, storage, clock, owner,
// level, erasing and resynchronisation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange.h"

// The seven words of the camera's status reply (reply words 5..11).
struct StatusRecord {
    uint32_t words[7];
};
extern StatusRecord CameraStatus;

int16_t QueryStatus(StatusRecord* record);
int16_t QueryCameraInfo(uint8_t* buffer);  // buffer of kCameraInfoBufferSize bytes
// What a camera information reply says: whether the camera gave its information (a result word
// of zero), and how many bytes of it the length word counts (the length less the 12 bytes of
// header after that word), at most a CameraInfoBuffer less its closing zero.
struct CameraInfoReply {
    bool given;
    size_t length;
};
CameraInfoReply ParseCameraInfoReply(const uint8_t* reply);
int16_t QueryPowerState(int32_t* value);
int16_t QueryStorageRoot(char* text);  // text of 260 characters
int16_t QueryStorageSize(const char* path, uint32_t* size, uint32_t* second);
int16_t QueryClock(int32_t* first, int32_t* second);
int16_t SetClock(int32_t first, int32_t second);
int16_t SetOwner(const char* text);
int16_t QueryLevel(uint32_t* record);  // nine words
int16_t ErasePictures(int32_t* count);
void ResyncCamera();
