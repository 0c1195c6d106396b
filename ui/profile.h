// The camera information dialog, portable part: the camera's clock as date and time fields and
// back (universal time, no zone), the field rules and clamps, and the texts made from the
// camera's answers with their fallbacks.
#pragma once

#include <cstddef>
#include <cstdint>

// The field texts the dialog shows; each holds its digits and a zero.
struct ClockFields {
    char year[5];
    char month[3];
    char day[3];
    char hour[3];
    char minute[3];
    int amPm;  // 0 AM, 1 PM (12-hour clock only)
};

// The locale's clock settings.
struct ClockStyle {
    bool twelveHour;   // LOCALE_ITIME "0"
    bool leadingZero;  // LOCALE_ITLZERO not "0"
};

// The camera's clock: the two numbers it reports and their sum, the time in seconds.
struct CameraClock {
    int32_t adjustment;
    int32_t running;
    int64_t time;
};

// The clock as the dialog starts from it: both numbers 0 when the query failed, the
// adjustment is negative or the sum is no time the fields can show.
CameraClock ClockFromCamera(bool queried, int32_t adjustment, int32_t running);

// Seconds since 1970-01-01 00:00 as universal time, and back; no zone, no daylight saving.
struct CivilTime {
    int64_t year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};
CivilTime CivilFromSeconds(int64_t seconds);
// Month, day, hour and minute out of their ranges carry into the next larger unit.
int64_t SecondsFromCivil(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute);

// Shows a time (0 .. INT32_MAX seconds) in the fields.
void ShowClockFields(int64_t time, const ClockStyle& style, ClockFields* fields);

// What the user typed into the five edit controls, as read from them.
struct TypedClock {
    const char* year;
    const char* month;
    const char* day;
    const char* hour;
    const char* minute;
};

// Reads the typed texts into the fields by the field rules (the year clamped to 1996..2035 when
// it was changed; month, day and minute taken only in range; the hour by the clock style) and
// converts them; when the result is a time the camera can hold, it becomes the clock's time and
// the adjustment the time minus the running count. Returns whether the clock changed.
bool ReadClockFields(const TypedClock& typed, const ClockStyle& style, ClockFields* fields, CameraClock* clock);

// The card's size as the size line shows it after its label: bytes and "B" below 1 MB, else
// megabytes with one decimal (cut, not rounded) and "MB"; the camera's word is an unsigned byte
// count, so cards of 2 to 4 GiB show as they are. `text` holds at least 16 bytes.
void FormatCardSize(uint32_t size, char* text, size_t capacity);


// The battery gauge from the level reply: -1 when the camera gave no valid percentage.
int BatteryLevel(uint32_t validWord, uint32_t percent);

// The four texts of a camera information reply: not shown, camera name, version, owner.
struct CameraInfoTexts {
    const char* first;
    const char* name;
    const char* version;
    const char* owner;
};
// Finds the four zero-terminated texts in the first `length` bytes of `data`; false when the
// data does not hold all four.
bool SplitCameraInfo(const uint8_t* data, size_t length, CameraInfoTexts* texts);

// A storage root path the dialog can use: not empty and ending inside its 260 characters.
bool UsableStorageRoot(const char* root, size_t capacity);
