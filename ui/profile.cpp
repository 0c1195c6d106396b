// The camera information dialog's rules: clock fields, clamps and the camera's texts.
#include "profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Converts between a camera's seconds count and date and time fields, and turns its other replies
// into displayable values. CivilFromSeconds and SecondsFromCivil are the two directions of the
// calendar arithmetic; ShowClockFields uses the first, ReadClockFields the second. ClockFields
// carries state between those calls, because reading compares the typed text with what was shown
// before. Sums are done in 64 bits and checked against kMaxTime before they are narrowed.
constexpr int64_t kMaxTime = 0x7FFFFFFF;
constexpr int kFirstYear = 1996;
constexpr int kLastYear = 2035;
constexpr int64_t kDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar; month 1..12.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Rounds down where C++ division cuts towards zero: -1 by 12 gives -1, not 0, so times before 1970
// and month 0 fall into the preceding unit.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// The number a field text holds, as the runtime reads it: leading digits, 0 for none.
int TextNumber(const char* text) { return std::atoi(text); }

void PutNumber(char* field, size_t size, int value, bool twoDigits) {
    std::snprintf(field, size, twoDigits ? "%02d" : "%d", value);
}

}  // namespace

CameraClock ClockFromCamera(bool queried, int32_t adjustment, int32_t running) {
    // Widened before adding, because two int32_t values can overflow their own type.
    const int64_t sum = int64_t{adjustment} + running;
    if (!queried || adjustment < 0 || sum < 0 || sum > kMaxTime) return CameraClock{0, 0, 0};
    return CameraClock{adjustment, running, sum};
}

// Undoes DaysFromCivil, again with years that start in March. Day 11016 gives z 730484, era 4, doe
// 146096, yoe 399, doy 365 and mp 11, which is 29 February 2000.
CivilTime CivilFromSeconds(int64_t seconds) {
    const int64_t days = FloorDiv(seconds, kDay);
    // Never negative, thanks to FloorDiv: second -1 is day -1 with 86399 seconds left, or
    // 23:59:59.
    const int64_t rest = seconds - days * kDay;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return CivilTime{year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60),
                     static_cast<int>(rest % 60)};
}

int64_t SecondsFromCivil(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute) {
    // Months out of 1..12 carry into the years; the other units carry through plain seconds.
    const int64_t m0 = month - 1;
    // Month 13 of 2020 becomes January 2021, and month 0 becomes December of the year before.
    const int64_t y = year + FloorDiv(m0, 12);
    const int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    // Counting days from the first of the month lets an overlong day run on: 31 February 2021
    // comes out as 3 March.
    return (DaysFromCivil(y, m, 1) + day - 1) * kDay + hour * 3600 + minute * 60;
}

void ShowClockFields(int64_t time, const ClockStyle& style, ClockFields* fields) {
    const CivilTime t = CivilFromSeconds(time < 0 ? 0 : time > kMaxTime ? kMaxTime : time);
    // Four digits, written one by one: the year is 0..9999 here, which snprintf's bound cannot see.
    int year = static_cast<int>(t.year < 0 ? 0 : t.year % 10000);
    for (int i = 3; i >= 0; --i, year /= 10) fields->year[i] = static_cast<char>('0' + year % 10);
    fields->year[4] = '\0';
    const bool twoDigits = style.leadingZero;
    // Passing true from 10 up changes nothing in the output, since such values fill two digits
    // anyway; the style matters only for 1 to 9.
    PutNumber(fields->month, sizeof fields->month, t.month, twoDigits || t.month >= 10);
    PutNumber(fields->day, sizeof fields->day, t.day, true);
    PutNumber(fields->minute, sizeof fields->minute, t.minute, true);
    if (style.twelveHour) {
        // Hours 0 and 12 both leave 0 and show as "12", with amPm telling them apart; 13 shows as
        // 1 with PM.
        const int hour = t.hour % 12;
        if (hour == 0) std::snprintf(fields->hour, sizeof fields->hour, "12");
        else PutNumber(fields->hour, sizeof fields->hour, hour, twoDigits);
        fields->amPm = t.hour < 12 ? 0 : 1;
    } else {
        PutNumber(fields->hour, sizeof fields->hour, t.hour, twoDigits || t.hour >= 10);
    }
}

// Relies on fields still holding the last shown texts and on amPm being current. A rejected time
// returns false with the clock untouched, though fields may already have taken typed values.
bool ReadClockFields(const TypedClock& typed, const ClockStyle& style, ClockFields* fields, CameraClock* clock) {
    // Year: only a changed year is clamped.
    char year[5] = {};
    std::snprintf(year, sizeof year, "%.4s", typed.year != nullptr ? typed.year : "");
    // Compared as text, so a shown year outside the limits, such as 1970 from a zero clock,
    // survives as long as nobody edits it.
    if (std::strcmp(year, fields->year) != 0) {
        const int value = TextNumber(year);
        if (value < kFirstYear) std::snprintf(fields->year, sizeof fields->year, "%d", kFirstYear);
        else if (value > kLastYear) std::snprintf(fields->year, sizeof fields->year, "%d", kLastYear);
        else std::snprintf(fields->year, sizeof fields->year, "%.4s", year);
    }
    // Month, day and minute: a value in range that differs replaces the field.
    struct RangeField {
        const char* text;
        char* field;
        size_t size;
        int low, high;
    };
    const RangeField ranged[] = {{typed.month, fields->month, sizeof fields->month, 1, 12},
                                 {typed.day, fields->day, sizeof fields->day, 1, 31},
                                 {typed.minute, fields->minute, sizeof fields->minute, 0, 59}};
    for (const RangeField& r : ranged) {
        if (r.text == nullptr) continue;
        const int value = TextNumber(r.text);
        // A value out of range is dropped and the previous text stays: a typed month of 13 leaves
        // the old month in place.
        if (value >= r.low && value <= r.high && std::strncmp(r.text, r.field, r.size - 1) != 0)
            std::snprintf(r.field, r.size, "%.2s", r.text);
    }
    // Hour: in 24-hour mode the typed number itself, even out of range; in 12-hour mode 1..11,
    // anything else is 12 and means hour 0; PM adds 12.
    const char* hourText = typed.hour != nullptr ? typed.hour : "";
    const int typedHour = TextNumber(hourText);
    int hour = typedHour;
    if (!style.twelveHour) {
        if (typedHour >= 0 && typedHour <= 24 && std::strncmp(hourText, fields->hour, 2) != 0)
            std::snprintf(fields->hour, sizeof fields->hour, "%.2s", hourText);
    } else {
        if (typedHour >= 1 && typedHour <= 11) {
            std::snprintf(fields->hour, sizeof fields->hour, "%.2s", hourText);
        } else {
            std::snprintf(fields->hour, sizeof fields->hour, "12");
            hour = 0;
        }
        // Hour 12 was turned into 0 above, so 12 PM becomes 12 and 12 AM stays 0.
        if (fields->amPm == 1) hour += 12;
    }
    // The fields have no seconds, so the result falls on a whole minute.
    const int64_t time = SecondsFromCivil(TextNumber(fields->year), TextNumber(fields->month),
                                          TextNumber(fields->day), hour, TextNumber(fields->minute));
    const int64_t adjustment = time - clock->running;
    if (time < 0 || time > kMaxTime || adjustment < INT32_MIN || adjustment > INT32_MAX) return false;
    const bool changed = time != clock->time;
    clock->time = time;
    clock->adjustment = static_cast<int32_t>(adjustment);
    return changed;
}

void FormatCardSize(uint32_t size, char* text, size_t capacity) {
    constexpr uint32_t kMegabyte = 1048576;
    if (size < kMegabyte) {
        std::snprintf(text, capacity, "%luB", static_cast<unsigned long>(size));
        return;
    }
    // 64 bits, because size * 10 overflows 32. 1572864 bytes give 15 tenths, "1.5MB"; 2097151
    // bytes give 19, "1.9MB".
    const uint64_t tenths = uint64_t{size} * 10 / kMegabyte;
    std::snprintf(text, capacity, "%lu.%luMB", static_cast<unsigned long>(tenths / 10),
                  static_cast<unsigned long>(tenths % 10));
}

int BatteryLevel(uint32_t validWord, uint32_t percent) {
    if (validWord == 0 || percent > 100) return -1;
    // Rounds to the nearest ten percent, giving 0 to 10: 4 becomes 0, 5 becomes 1, and 95 to 100
    // become 10.
    return static_cast<int>((percent + 5) / 10);
}

// The resulting pointers lead into data, so they last only as long as that buffer keeps its
// content. On failure texts is left as it was.
bool SplitCameraInfo(const uint8_t* data, size_t length, CameraInfoTexts* texts) {
    const char* found[4] = {};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= length) return false;
        // The search is bounded by the bytes left, so a last text without its zero makes the split
        // fail instead of running past the reply.
        const void* end = std::memchr(data + at, 0, length - at);
        if (end == nullptr) return false;
        found[i] = reinterpret_cast<const char*>(data + at);
        at = static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1;
    }
    *texts = CameraInfoTexts{found[0], found[1], found[2], found[3]};
    return true;
}

bool UsableStorageRoot(const char* root, size_t capacity) {
    if (root == nullptr || capacity == 0) return false;
    const size_t length = strnlen(root, capacity);
    // With a capacity of 260 this admits 1 to 258 characters. The lower bound also lets a caller
    // strip the last character.
    return length > 0 && length < capacity - 1;
}
