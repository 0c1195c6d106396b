// One gallery entry: a picture with its thumbnail and sound memos, or a group of sound memos alone.
#pragma once

#include <cstdint>

#include "../source/source.h"

constexpr int kPictureNameSize = 13;      // 12 characters and a zero
constexpr int kMaxPictures = 10000;
constexpr int kDateTimeTextSize = 18;

// 607 bytes in the 32-bit module.
#pragma pack(push, 1)
struct PictureRecord {
    int32_t thumbnailLoaded;
    int32_t selected;
    int32_t markedForDeletion;
    uint8_t rotation;              // 0 upright, 1 quarter turn clockwise, 2 half turn, 3 counter-clockwise
    char dateTime[kDateTimeTextSize];  // yy/mm/dd hh:mm:ss
    uint32_t timeKeyHigh;
    uint32_t timeKeyLow;
    uint8_t* thumbnails[4];        // one pixel buffer per rotation
    void* soundNames;              // block of soundCount 13-byte slots
    char pictureName[kPictureNameSize];    // empty for an entry of sound memos only
    char thumbnailName[kPictureNameSize];
    char folder[kPathSize];                // ends with a backslash
    char modelName[kPathSize];
    int16_t soundCount;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(PictureRecord) == 607);
