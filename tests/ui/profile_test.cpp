// The camera information dialog's rules: the clock shown as fields and read back in universal
// time, the field clamps, the card's size texts, the battery gauge and the camera's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "profile.h"

namespace {

// The first flag selects the 12-hour clock, the second leading zeros on the month and the hour.
// Day and minute keep two digits either way: 7:05 on 3 May shows as "5-03 7:05" without the zeros.
constexpr ClockStyle k24{false, true};
constexpr ClockStyle k24NoZero{false, false};
constexpr ClockStyle k12{true, true};
constexpr ClockStyle k12NoZero{true, false};

// Seconds since 1970-01-01 00:00. Most expected times below come from this same conversion, so
// they are only as good as the literal instants checked in the first test.
int64_t At(int y, int mo, int d, int h, int mi) { return SecondsFromCivil(y, mo, d, h, mi); }

// Joins the field texts exactly as they stand, so a missing or extra leading zero fails the
// comparison. The AM/PM choice is not part of the text and has to be checked separately.
std::string Shown(const ClockFields& f) {
    return std::string(f.year) + "-" + f.month + "-" + f.day + " " + f.hour + ":" + f.minute;
}

TEST(ProfileClock, CivilConversionMatchesKnownInstants) {
    // 29 February 1996 is day 9555 after the epoch: 9555 * 86400 + 45000 for 12:30 gives
    // 825597000. The last row is the last whole minute that fits in a signed 32-bit count.
    struct Case {
        int y, mo, d, h, mi;
        int64_t seconds;
    } cases[] = {
        {1970, 1, 1, 0, 0, 0},
        {2000, 1, 1, 0, 0, 946684800},
        {1996, 2, 29, 12, 30, 825597000},
        {2035, 12, 31, 23, 59, 2082758340},
        {2038, 1, 19, 3, 14, 2147483640},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(c.y, c.mo, c.d, c.h, c.mi), c.seconds) << c.y << "-" << c.mo << "-" << c.d;
        // Converts back from the literal, not from the result of At, so matching errors in the two
        // directions cannot cancel out.
        const CivilTime t = CivilFromSeconds(c.seconds);
        EXPECT_EQ(t.year, c.y);
        EXPECT_EQ(t.month, c.mo);
        EXPECT_EQ(t.day, c.d);
        EXPECT_EQ(t.hour, c.h);
        EXPECT_EQ(t.minute, c.mi);
    }
    // Out-of-range units carry: 31 February is 3 March, hour 30 the next day's 06:00.
    EXPECT_EQ(At(2001, 2, 31, 0, 0), At(2001, 3, 3, 0, 0));
    EXPECT_EQ(At(2001, 5, 3, 30, 0), At(2001, 5, 4, 6, 0));
    EXPECT_EQ(At(2001, 13, 1, 0, 0), At(2002, 1, 1, 0, 0));
}

TEST(ProfileClock, FieldsFollowTheLocaleStyle) {
    struct Case {
        int64_t time;
        ClockStyle style;
        const char* shown;
        int amPm;
    } cases[] = {
        {At(2001, 5, 3, 7, 5), k24NoZero, "2001-5-03 7:05", 0},  // leading zeros off
        {At(2001, 5, 3, 7, 5), k24, "2001-05-03 07:05", 0},
        {At(2001, 11, 3, 17, 5), k24NoZero, "2001-11-03 17:05", 0},
        {At(2001, 5, 3, 0, 0), k12, "2001-05-03 12:00", 0},   // midnight: 12 AM
        {At(2001, 5, 3, 12, 0), k12, "2001-05-03 12:00", 1},  // noon: 12 PM
        {At(2001, 5, 3, 13, 9), k12, "2001-05-03 01:09", 1},
        {At(2001, 5, 3, 13, 9), k12NoZero, "2001-5-03 1:09", 1},
        {0, k24, "1970-01-01 00:00", 0},
    };
    for (const Case& c : cases) {
        ClockFields f{};
        ShowClockFields(c.time, c.style, &f);
        EXPECT_EQ(Shown(f), c.shown);
        // The 0 in the 24-hour rows is only a filler, since AM/PM has no meaning there.
        if (c.style.twelveHour) {
            EXPECT_EQ(f.amPm, c.amPm) << c.shown;
        }
    }
}

// The field texts and the resulting time are expected separately because they can disagree: a
// typed hour of 30 puts the field back to 07, yet the time becomes 06:05 of the next day.
struct ReadCase {
    ClockStyle style;
    int64_t shownTime;  // the clock before, as shown in the fields
    int amPm;
    TypedClock typed;
    const char* fields;  // the fields after reading
    int64_t time;        // the time after reading
};

TEST(ProfileClock, ReadingTheFieldsClampsAndConverts) {
    const int64_t base = At(2001, 5, 3, 7, 5);
    const ReadCase cases[] = {
        // The year is clamped only when it was changed.
        {k24, base, 0, {"1990", "05", "03", "07", "05"}, "1996-05-03 07:05", At(1996, 5, 3, 7, 5)},
        {k24, base, 0, {"2040", "05", "03", "07", "05"}, "2035-05-03 07:05", At(2035, 5, 3, 7, 5)},
        {k24, base, 0, {"abcd", "05", "03", "07", "05"}, "1996-05-03 07:05", At(1996, 5, 3, 7, 5)},
        {k24, 0, 0, {"1970", "01", "01", "00", "00"}, "1970-01-01 00:00", 0},
        // Month, day and minute out of range leave the field as it was.
        {k24, base, 0, {"2001", "13", "32", "07", "60"}, "2001-05-03 07:05", base},
        {k24, base, 0, {"2001", "0", "0", "07", "59"}, "2001-05-03 07:59", At(2001, 5, 3, 7, 59)},
        {k24, base, 0, {"2002", "12", "31", "23", "00"}, "2002-12-31 23:00", At(2002, 12, 31, 23, 0)},
        // 24-hour: an hour beyond 24 keeps the field but carries into the next day.
        {k24, base, 0, {"2001", "05", "03", "30", "05"}, "2001-05-03 07:05", At(2001, 5, 4, 6, 5)},
        {k24, base, 0, {"2001", "05", "03", "24", "05"}, "2001-05-03 24:05", At(2001, 5, 4, 0, 5)},
        // 12-hour: 12 and 0 mean hour 0; 13 gives the field 12 and hour 0; PM adds 12.
        {k12, base, 0, {"2001", "05", "03", "12", "05"}, "2001-05-03 12:05", At(2001, 5, 3, 0, 5)},
        {k12, base, 0, {"2001", "05", "03", "13", "05"}, "2001-05-03 12:05", At(2001, 5, 3, 0, 5)},
        {k12, base, 1, {"2001", "05", "03", "13", "05"}, "2001-05-03 12:05", At(2001, 5, 3, 12, 5)},
        {k12, base, 1, {"2001", "05", "03", "3", "05"}, "2001-05-03 3:05", At(2001, 5, 3, 15, 5)},
        {k12, base, 0, {"2001", "05", "03", "0", "05"}, "2001-05-03 12:05", At(2001, 5, 3, 0, 5)},
    };
    for (const ReadCase& c : cases) {
        ClockFields f{};
        // The fields must hold the earlier clock first: reading compares the typed year with it
        // and falls back on it for values out of range.
        ShowClockFields(c.shownTime, c.style, &f);
        // Set after showing, which fills in AM or PM from the time itself.
        f.amPm = c.amPm;
        // Adjustment plus running count equals the time, the rule that reading has to preserve.
        // For a shown time of 0 the adjustment starts at -1000.
        CameraClock clock{static_cast<int32_t>(c.shownTime - 1000), 1000, c.shownTime};
        ReadClockFields(c.typed, c.style, &f, &clock);
        EXPECT_EQ(Shown(f), c.fields) << c.typed.year << " " << c.typed.hour;
        EXPECT_EQ(clock.time, c.time) << c.fields;
        // Widened before adding, so the sum itself cannot overflow 32 bits. A new time must be
        // reached by changing the adjustment alone.
        EXPECT_EQ(int64_t{clock.adjustment} + clock.running, clock.time) << "the running count is kept";
        EXPECT_EQ(clock.running, 1000);
    }
}

TEST(ProfileClock, ATimeTheCameraCannotHoldLeavesTheClock) {
    ClockFields f{};
    ShowClockFields(0, k24, &f);
    // 1970 unchanged, hour -1: before the epoch.
    CameraClock clock{0, 0, 0};
    // The result would be -3600 seconds; the call reports failure and the clock keeps its old
    // time.
    EXPECT_FALSE(ReadClockFields({"1970", "01", "01", "-1", "00"}, k24, &f, &clock));
    EXPECT_EQ(clock.time, 0);
    // A running count that leaves no adjustment in 32 bits.
    ShowClockFields(At(2001, 1, 1, 0, 0), k24, &f);
    // 2035-01-01 is 2051222400 seconds; less a running count of -2147483648, the adjustment would
    // have to be 4198706048, above the signed 32-bit maximum.
    CameraClock far{0, INT32_MIN, 0};
    EXPECT_FALSE(ReadClockFields({"2035", "01", "01", "00", "00"}, k24, &f, &far));
    EXPECT_EQ(far.adjustment, 0);
}

TEST(ProfileClock, CameraClockFallsBackToTheEpoch) {
    struct Case {
        bool queried;
        int32_t adjustment, running;
        int64_t time;
    } cases[] = {
        {true, 946684800, 100, 946684900},
        {false, 946684800, 100, 0},
        {true, -5, 100, 0},                      // negative adjustment
        {true, INT32_MAX, INT32_MAX, 0},         // the sum overflows
        {true, 10, -20, 0},                      // a sum before the epoch
        {true, 0, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        // A negative adjustment is refused even where the sum is positive, as -5 + 100 = 95 is. A
        // sum of exactly INT32_MAX is still accepted.
        const CameraClock clock = ClockFromCamera(c.queried, c.adjustment, c.running);
        EXPECT_EQ(clock.time, c.time) << c.adjustment << " + " << c.running;
        // No row adds up to 0 by itself, so 0 here means the fallback, which must clear both parts
        // along with the time.
        if (c.time == 0) {
            EXPECT_EQ(clock.adjustment, 0);
            EXPECT_EQ(clock.running, 0);
        }
    }
}

// The conversion leaves the process's time zone alone.
TEST(ProfileClock, ConversionLeavesTheTimeZoneAlone) {
    // A zone with an offset from universal time, so a conversion that went through local time
    // would give shifted hours.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    ClockFields f{};
    ShowClockFields(At(2001, 5, 3, 7, 5), k24, &f);
    CameraClock clock{0, 0, 0};
    ReadClockFields({"2003", "05", "03", "07", "05"}, k24, &f, &clock);
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
    // Now with no TZ at all: the variable must still be absent afterwards, not merely empty.
    unsetenv("TZ");
    ReadClockFields({"2004", "05", "03", "07", "05"}, k24, &f, &clock);
    EXPECT_EQ(std::getenv("TZ"), nullptr);
    EXPECT_EQ(clock.time, At(2004, 5, 3, 7, 5));
}

TEST(ProfileTexts, CardSizes) {
    // Below 1048576 bytes the size is shown in bytes, from there in units of 1048576 with one
    // decimal, cut and not rounded: 1153433 is 1.09999 and gives "1.0MB". Sizes from 0x80000000 up
    // must not turn negative.
    struct Case {
        uint32_t size;
        const char* text;
    } cases[] = {
        {0, "0B"},          {524288, "524288B"}, {1040000, "1040000B"}, {1048575, "1048575B"},
        {1048576, "1.0MB"}, {8000000, "7.6MB"},  {1153433, "1.0MB"},    {1153434, "1.1MB"},
        {0x7FFFFFFFu, "2047.9MB"}, {0x80000000u, "2048.0MB"}, {0xC0000000u, "3072.0MB"}, {0xFFFFFFFFu, "4095.9MB"},
    };
    for (const Case& c : cases) {
        char text[16] = {};
        FormatCardSize(c.size, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.size;
    }
}

TEST(ProfileTexts, BatteryLevels) {
    // The level is the percentage in tenths, rounded with halves going up: 94 gives 9, 95 gives
    // 10, 5 gives 1. -1 means there is no level to show.
    struct Case {
        uint32_t valid, percent;
        int level;
    } cases[] = {
        {1, 94, 9}, {1, 95, 10}, {1, 100, 10}, {1, 0, 0}, {1, 4, 0}, {1, 5, 1},
        {0, 94, -1},              // no valid percentage
        {1, 101, -1}, {1, 0xFFFFFFFFu, -1},  // outside 0..100
    };
    for (const Case& c : cases) EXPECT_EQ(BatteryLevel(c.valid, c.percent), c.level) << c.percent;
}

TEST(ProfileTexts, CameraInformationNeedsItsFourTexts) {
    // The literal is split before "1.00" because "\01" would be read as a single octal escape.
    const uint8_t good[] = "LMT\0Lumet 1\0" "1.00\0Owner";  // the array's own zero ends the owner
    CameraInfoTexts texts{};
    ASSERT_TRUE(SplitCameraInfo(good, sizeof good, &texts));
    EXPECT_STREQ(texts.first, "LMT");
    EXPECT_STREQ(texts.name, "Lumet 1");
    EXPECT_STREQ(texts.version, "1.00");
    EXPECT_STREQ(texts.owner, "Owner");
    // Three terminators only, or none, within the data: refused, nothing read beyond it.
    EXPECT_FALSE(SplitCameraInfo(good, sizeof good - 1, &texts));
    const uint8_t none[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_FALSE(SplitCameraInfo(none, sizeof none, &texts));
    EXPECT_FALSE(SplitCameraInfo(none, 0, &texts));
    // Four zeros are the shortest data accepted: four texts, all empty.
    const uint8_t empty[4] = {};
    ASSERT_TRUE(SplitCameraInfo(empty, sizeof empty, &texts));
    EXPECT_STREQ(texts.owner, "");
}

TEST(ProfileTexts, StorageRootMustBeUsable) {
    char root[260] = "A:\\";
    EXPECT_TRUE(UsableStorageRoot(root, sizeof root));
    EXPECT_FALSE(UsableStorageRoot("", sizeof root));
    // 259 characters and the terminator fill the field exactly, so a complete root of that length
    // cannot be told from a shortened one, and it is refused.
    std::memset(root, 'x', 259);
    root[259] = '\0';
    EXPECT_FALSE(UsableStorageRoot(root, sizeof root)) << "a root that filled the whole field was cut";
}

}  // namespace
