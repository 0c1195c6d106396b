// Text forms of capability values, FIX32 conversions, the containers built from
// them and the values a set prepares for the source control file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "capability_text.h"

namespace {

// The ICAP_PIXELTYPE names of the definitions file.
int32_t PixelTypeName(const std::string& name) {
    static const std::map<std::string, int32_t> names = {{"TWPT_BW", 0}, {"TWPT_GRAY", 1}, {"TWPT_RGB", 2}};
    auto found = names.find(name);
    // A name outside the map gives kNotFound, not an error. The one-value test below shows the
    // effect: "TWPT_CMY" still builds a container, and its item reads 99.
    return found == names.end() ? kNotFound : found->second;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is made unsigned before its shift, because a promoted int of 0x80 or more
    // shifted by 24 would land in the sign bit. The FF bytes of a stored -5 take this path.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<uint8_t> Container(std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); }

// Overwrites four bytes in place, low byte first, so the vector must already reach at + 4. For
// example 1000000, or 0x000F4240, is written as 40 42 0F 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Whole is the value rounded down and Frac counts the 65536ths above it, so -1.5 becomes -2 +
// 32768/65536. Other fractions round to the nearest step: 0.1 * 65536 = 6553.6 gives 6554, and
// 0.99 * 65536 = 64880.64 gives 64881.
TEST(Fix32, TextToFix32RoundsToTheStandardForm) {
    struct Case {
        const char* text;
        int16_t whole;
        uint16_t frac;
    } cases[] = {
        {"1.5", 1, 32768}, {"-1.5", -2, 32768}, {"0.5", 0, 32768}, {"0", 0, 0},      {"72", 72, 0},
        {"0.1", 0, 6554},  {"-1", -1, 0},       {"2.25", 2, 16384}, {"99.99", 99, 64881},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TW_FIX32 fix = TextToFix32(c.text);
        EXPECT_EQ(fix.Whole, c.whole);
        EXPECT_EQ(fix.Frac, c.frac);
    }
}

TEST(Fix32, ValueAndSixDecimalsAndBits) {
    EXPECT_DOUBLE_EQ(Fix32ToValue(TW_FIX32{-2, 32768}), -1.5);
    EXPECT_EQ(SixDecimals(Fix32ToValue(TextToFix32("0.25"))), "0.250000");
    EXPECT_EQ(SixDecimals(Fix32ToValue(TextToFix32("-1.5"))), "-1.500000");
    // Whole takes the low 16 bits and Frac the high 16, so this pair packs to 0x8000FFFE. The
    // negative Whole would show a sign extension that spills into Frac.
    TW_FIX32 back = Fix32FromBits(Fix32Bits(TW_FIX32{-2, 32768}));
    EXPECT_EQ(back.Whole, -2);
    EXPECT_EQ(back.Frac, 32768);
    EXPECT_EQ(Fix32Bits(TW_FIX32{72, 0}), 72u);
}

TEST(TextForms, RangeTextsWithNegativeAndFix32Values) {
    RangeText range = ParseRangeText("-5_to_5,1", false);
    EXPECT_EQ(static_cast<int32_t>(range.MinValue), -5);
    EXPECT_EQ(static_cast<int32_t>(range.MaxValue), 5);
    EXPECT_EQ(range.StepSize, 1u);
    // With true as the second argument the three fields hold packed FIX32 bits, not integers, so
    // they must pass through Fix32FromBits first. The step 0.25 is held as 0x40000000.
    RangeText fix = ParseRangeText("0.500000_to_2.000000,0.250000", true);
    EXPECT_DOUBLE_EQ(Fix32ToValue(Fix32FromBits(fix.MinValue)), 0.5);
    EXPECT_DOUBLE_EQ(Fix32ToValue(Fix32FromBits(fix.MaxValue)), 2.0);
    EXPECT_DOUBLE_EQ(Fix32ToValue(Fix32FromBits(fix.StepSize)), 0.25);
}

TEST(TextForms, ListsSkipEmptyTokens) {
    EXPECT_EQ(SplitList("1,,2,"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(SplitList(""), std::vector<std::string>{});
    EXPECT_EQ(SplitList("TWPT_GRAY,TWPT_RGB"), (std::vector<std::string>{"TWPT_GRAY", "TWPT_RGB"}));
}

TEST(TextForms, LeadingIntegers) {
    EXPECT_EQ(LeadingInteger("42abc"), 42);
    EXPECT_EQ(LeadingInteger("-7"), -7);
    EXPECT_EQ(LeadingInteger("x"), 0);
    // The fraction is cut off, not rounded. Items of a FIX32 list lose theirs in the same way in
    // the container tests below.
    EXPECT_EQ(LeadingInteger("2.75"), 2);
}

// A named kind other than 99 wins whatever the value looks like: "1,2" under TWON_ONEVALUE stays a
// one-value. With 99 and two kinds in the container text, the value decides: a range text,
// brackets or a comma select the matching kind, and a lone name gives TWON_ONEVALUE. With no
// container text, 99 comes back.
TEST(TextForms, ContainerKindFromTheNameOrTheShapeOfTheValue) {
    struct Case {
        const char* container;
        int32_t named;
        const char* value;
        TW_UINT16 kind;
    } cases[] = {
        {"TWON_ENUMERATION", 4, "1,2", TWON_ENUMERATION},
        {"TWON_ONEVALUE", 5, "1,2", TWON_ONEVALUE},
        {"TWON_ONEVALUE,TWON_RANGE", 99, "0_to_100,5", TWON_RANGE},
        {"TWON_ONEVALUE,TWON_ARRAY", 99, "[1,2]", TWON_ARRAY},
        {"TWON_ONEVALUE,TWON_ENUMERATION", 99, "1,2", TWON_ENUMERATION},
        {"TWON_ONEVALUE,TWON_ENUMERATION", 99, "TWPT_RGB", TWON_ONEVALUE},
        {"", 99, "1", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + " / " + c.value);
        EXPECT_EQ(ContainerKindOf(c.container, c.named, c.value), c.kind);
    }
}

TEST(Containers, EnumerationOfNamesAtTheItemWidth) {
    // The layout is ItemType at 0, NumItems at 2, CurrentIndex at 6, DefaultIndex at 10 and the
    // items from 14, packed at their own width. Two 16-bit items make 18 bytes, and each name is
    // stored as the number PixelTypeName gives for it.
    auto bytes = BuildContainerBytes(TWON_ENUMERATION, TWTY_UINT16, "TWPT_GRAY,TWPT_RGB", PixelTypeName, 1, 1);
    ASSERT_EQ(bytes.size(), 14u + 2 * 2);
    EXPECT_EQ(U16(bytes, 0), TWTY_UINT16);
    EXPECT_EQ(U32(bytes, 2), 2u);
    EXPECT_EQ(U32(bytes, 6), 1u);
    EXPECT_EQ(U32(bytes, 10), 1u);
    EXPECT_EQ(U16(bytes, 14), 1);
    EXPECT_EQ(U16(bytes, 16), 2);
}

TEST(Containers, ArrayAndListGiveTheSameItems) {
    // An array has no index fields, so its items start at 6 instead of 14. The brackets are
    // notation only and add no item.
    auto array = BuildContainerBytes(TWON_ARRAY, TWTY_INT32, "[1,2,3]", PixelTypeName, 0, 0);
    auto list = BuildContainerBytes(TWON_ENUMERATION, TWTY_INT32, "1,2,3", PixelTypeName, 0, 0);
    ASSERT_EQ(array.size(), 6u + 12);
    ASSERT_EQ(list.size(), 14u + 12);
    EXPECT_EQ(U32(array, 2), 3u);
    EXPECT_EQ(U32(list, 2), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(U32(array, 6 + 4 * i), static_cast<uint32_t>(i + 1));
        EXPECT_EQ(U32(list, 14 + 4 * i), static_cast<uint32_t>(i + 1));
    }
}

TEST(Containers, ItemWidthsByType) {
    struct Case {
        TW_UINT16 type;
        size_t width;
    } cases[] = {{TWTY_INT8, 1}, {TWTY_UINT8, 1}, {TWTY_INT16, 2}, {TWTY_UINT16, 2}, {TWTY_BOOL, 2},
                 {TWTY_INT32, 4}, {TWTY_UINT32, 4}, {TWTY_FIX32, 4}, {TWTY_FRAME, 0}, {TWTY_STR32, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ItemWidth(c.type), c.width) << c.type;
        auto bytes = BuildContainerBytes(TWON_ARRAY, c.type, "[7,8]", PixelTypeName, 0, 0);
        EXPECT_EQ(bytes.size(), c.width == 0 ? 0u : 6 + 2 * c.width) << c.type;
    }
    // A list of a type without a width builds nothing rather than a wrong block.
    EXPECT_TRUE(BuildContainerBytes(TWON_ENUMERATION, TWTY_STR32, "a,b", PixelTypeName, 0, 0).empty());
}

TEST(Containers, Fix32ListIntegersAreWholeValues) {
    auto bytes = BuildContainerBytes(TWON_ENUMERATION, TWTY_FIX32, "72,150.5", PixelTypeName, 0, 0);
    ASSERT_EQ(bytes.size(), 14u + 8);
    EXPECT_EQ(U32(bytes, 14), Fix32Bits(TW_FIX32{72, 0}));
    // List items are read as whole numbers even for TWTY_FIX32, so 150.5 is stored as 150 with a
    // zero Frac. A one-value keeps its fraction, as the 22.222222 case below shows.
    EXPECT_EQ(U32(bytes, 18), Fix32Bits(TW_FIX32{150, 0}));
}

TEST(Containers, ListsLongerThanTenItemsKeepEveryItem) {
    auto bytes = BuildContainerBytes(TWON_ARRAY, TWTY_UINT16, "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]",
                                     PixelTypeName, 0, 0);
    ASSERT_EQ(bytes.size(), 6u + 15 * 2);
    EXPECT_EQ(U32(bytes, 2), 15u);
    EXPECT_EQ(U16(bytes, 6 + 14 * 2), 15);
}

TEST(Containers, EnumerationIndexesStayInsideTheList) {
    // The last two arguments are zero-based indexes into a list of two items. 2 is the first value
    // past the end and 5 lies well beyond it; both fall back to 0.
    auto bytes = BuildContainerBytes(TWON_ENUMERATION, TWTY_UINT16, "1,2", PixelTypeName, 5, 2);
    EXPECT_EQ(U32(bytes, 6), 0u);
    EXPECT_EQ(U32(bytes, 10), 0u);
}

TEST(Containers, OneValuesAndRanges) {
    auto name = BuildContainerBytes(TWON_ONEVALUE, TWTY_UINT16, "TWPT_RGB", PixelTypeName, 0, 0);
    ASSERT_EQ(name.size(), 6u);
    EXPECT_EQ(U32(name, 2), 2u);
    auto missing = BuildContainerBytes(TWON_ONEVALUE, TWTY_UINT16, "TWPT_CMY", PixelTypeName, 0, 0);
    EXPECT_EQ(U32(missing, 2), 99u);
    auto fix = BuildContainerBytes(TWON_ONEVALUE, TWTY_FIX32, "22.222222", PixelTypeName, 0, 0);
    EXPECT_EQ(U32(fix, 2), Fix32Bits(TextToFix32("22.222222")));
    auto range = BuildContainerBytes(TWON_RANGE, TWTY_INT16, "-5_to_5,1", PixelTypeName, 0, 0);
    // Five 32-bit fields follow the 16-bit type, 2 + 5 * 4 = 22 bytes, even when the items are 16
    // bits wide. The minimum of -5 is therefore sign-extended to FB FF FF FF.
    ASSERT_EQ(range.size(), 22u);
    EXPECT_EQ(static_cast<int32_t>(U32(range, 2)), -5);
    EXPECT_EQ(U32(range, 6), 5u);
    EXPECT_EQ(U32(range, 10), 1u);
    EXPECT_EQ(U32(range, 14), 0u);  // DefaultValue
    EXPECT_EQ(U32(range, 18), 0u);  // CurrentValue
    EXPECT_TRUE(BuildContainerBytes(99, TWTY_UINT16, "1", PixelTypeName, 0, 0).empty());
}

// "TWPT_GRAYISH" agrees with "TWPT_GRAY" through "TWPT_GRA", and "ABCDEFGH2" is found at the
// earlier "ABCDEFGH1". A missing token also gives 0, so the result alone cannot tell it from a
// match on the first item.
TEST(Containers, IndexOfComparesEightCharacters) {
    EXPECT_EQ(IndexOfToken("TWPT_GRAY,TWPT_RGB", "TWPT_RGB"), 1u);
    EXPECT_EQ(IndexOfToken("TWPT_GRAY,TWPT_RGB", "TWPT_GRAYISH"), 0u);
    EXPECT_EQ(IndexOfToken("ABCDEFGH1,ABCDEFGH2", "ABCDEFGH2"), 0u);
    EXPECT_EQ(IndexOfToken("1,2,3", "4"), 0u);
}

TEST(OneValueCheck, RangesStepsAndLists) {
    struct Case {
        int16_t value;
        const char* allowed;
        bool ok;
        const char* stored;
    } cases[] = {
        {17, "0_to_100,5", true, "15"},
        {20, "0_to_100,5", true, "20"},
        {101, "0_to_100,5", false, ""},
        {-1, "0_to_100,5", false, ""},
        {7, "0_to_100,0", true, "7"},  // a step of 0 leaves the value as it is
        {-1, "-1_to_32767,1", true, "-1"},
        {1, "TWPT_GRAY,TWPT_RGB", true, "TWPT_GRAY"},
        {0, "TWPT_GRAY,TWPT_RGB", false, ""},
        {3, "[1,2,3]", true, "3]"},
        {24, "8,24", true, "24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allowed) + " value " + std::to_string(c.value));
        std::string stored;
        EXPECT_EQ(CheckOneValue(c.value, c.allowed, PixelTypeName, &stored), c.ok);
        if (c.ok && std::string(c.allowed).find('[') == std::string::npos) {
            EXPECT_EQ(stored, c.stored);
        }
    }
    std::string stored;
    ASSERT_TRUE(CheckOneValue(3, "[1,2,3]", PixelTypeName, &stored));
    EXPECT_EQ(stored, "3");  // the array's closing bracket is not part of the last item
}

TEST(NameForValue, FirstMatchingNameOrTheNumber) {
    std::vector<std::string> lines = {"TWPT_BW=0", "TWPT_GRAY=1", "TWPT_RGB=2"};
    EXPECT_EQ(NameForValueIn(lines, 1), "TWPT_GRAY");
    EXPECT_EQ(NameForValueIn(lines, 7), "7");
    EXPECT_EQ(NameForValueIn({}, 42), "42");
}

// Turns numbers back into names for PrepareSetting. It holds the same three pairs as
// PixelTypeName, so a known value can go through both callbacks and come back unchanged.
std::string NameOf(int32_t value) { return NameForValueIn({"TWPT_BW=0", "TWPT_GRAY=1", "TWPT_RGB=2"}, value); }

TEST(PrepareSetting, OneValueIsCheckedAgainstAllowed) {
    auto one = Container({4, 0, 1, 0, 0, 0});
    SettingText setting;
    ASSERT_EQ(PrepareSetting(one.data(), one.size(), TWON_ONEVALUE, "TWPT_GRAY,TWPT_RGB", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::Ready);
    EXPECT_EQ(setting.key, "Current");
    EXPECT_EQ(setting.text, "TWPT_GRAY");
    auto bw = Container({4, 0, 0, 0, 0, 0});
    EXPECT_EQ(PrepareSetting(bw.data(), bw.size(), TWON_ONEVALUE, "TWPT_GRAY,TWPT_RGB", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::NotAllowed);
    // Only the low 16 bits count.
    auto high = Container({4, 0, 2, 0, 1, 0});
    ASSERT_EQ(PrepareSetting(high.data(), high.size(), TWON_ONEVALUE, "TWPT_GRAY,TWPT_RGB", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::Ready);
    // The Item is 0x00010002, or 65538, whose low half is 2. Taken as 32 bits it would match
    // neither allowed name.
    EXPECT_EQ(setting.text, "TWPT_RGB");
    // A FIX32 one-value is stored with six decimals, unchecked.
    std::vector<uint8_t> fix(6);
    fix[0] = TWTY_FIX32;
    Put32(fix, 2, Fix32Bits(TextToFix32("1.5")));
    ASSERT_EQ(PrepareSetting(fix.data(), fix.size(), TWON_ONEVALUE, "", PixelTypeName, NameOf, &setting),
              PrepareResult::Ready);
    EXPECT_EQ(setting.text, "1.500000");
}

TEST(PrepareSetting, EnumerationArrayAndRangeTexts) {
    std::vector<uint8_t> enumeration(14 + 4);
    enumeration[0] = TWTY_UINT16;
    Put32(enumeration, 2, 2);
    enumeration[14] = 1;
    enumeration[16] = 2;
    SettingText setting;
    ASSERT_EQ(PrepareSetting(enumeration.data(), enumeration.size(), TWON_ENUMERATION, "", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::Ready);
    EXPECT_EQ(setting.key, "Allowed");
    EXPECT_EQ(setting.text, "TWPT_GRAY,TWPT_RGB");

    std::vector<uint8_t> array(6 + 3);
    array[0] = TWTY_INT8;
    Put32(array, 2, 3);
    array[6] = 1;
    // 0xFF is -1 as TWTY_INT8, so the byte has to be sign-extended before it becomes text. Item 1
    // stays "1" here, although NameOf knows a name for it and the TWTY_UINT16 enumeration above
    // used that name.
    array[7] = 0xFF;
    array[8] = 3;
    ASSERT_EQ(PrepareSetting(array.data(), array.size(), TWON_ARRAY, "", PixelTypeName, NameOf, &setting),
              PrepareResult::Ready);
    EXPECT_EQ(setting.text, "[1,-1,3]");

    std::vector<uint8_t> range(22);
    range[0] = TWTY_INT32;
    Put32(range, 2, static_cast<uint32_t>(-5));
    Put32(range, 6, 5);
    Put32(range, 10, 1);
    // The default at 14 and the current value at 18 differ, so exchanging the two would show in
    // the checks.
    Put32(range, 14, 2);
    Put32(range, 18, 3);
    ASSERT_EQ(PrepareSetting(range.data(), range.size(), TWON_RANGE, "", PixelTypeName, NameOf, &setting),
              PrepareResult::Ready);
    EXPECT_EQ(setting.text, "-5_to_5,1");
    EXPECT_TRUE(setting.withCurrentAndDefault);
    EXPECT_EQ(setting.current, "3");
    EXPECT_EQ(setting.defaultText, "2");

    // The same block is read again as FIX32, so all five fields are rewritten. A leftover -5 would
    // be read as Whole -5 with Frac 65535.
    range[0] = TWTY_FIX32;
    Put32(range, 2, Fix32Bits(TextToFix32("0.5")));
    Put32(range, 6, Fix32Bits(TextToFix32("2")));
    Put32(range, 10, Fix32Bits(TextToFix32("0.25")));
    Put32(range, 14, Fix32Bits(TextToFix32("1")));
    Put32(range, 18, Fix32Bits(TextToFix32("1.5")));
    ASSERT_EQ(PrepareSetting(range.data(), range.size(), TWON_RANGE, "", PixelTypeName, NameOf, &setting),
              PrepareResult::Ready);
    EXPECT_EQ(setting.text, "0.500000_to_2.000000,0.250000");
    EXPECT_EQ(setting.current, "1.500000");
    EXPECT_EQ(setting.defaultText, "1.000000");
}

TEST(PrepareSetting, ContainersThatDoNotHoldWhatTheyClaimAreRefused) {
    SettingText setting;
    // NumItems past the end of the block.
    std::vector<uint8_t> enumeration(14 + 4);
    enumeration[0] = TWTY_UINT16;
    Put32(enumeration, 2, 1000000);
    EXPECT_EQ(PrepareSetting(enumeration.data(), enumeration.size(), TWON_ENUMERATION, "", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::BadValue);
    // This count catches a size computed in 32 bits: 0xFFFFFFFF * 2 wraps to 0xFFFFFFFE, and
    // adding 14 wraps again to 12, which seems to fit the 18-byte block. The limit must be tested
    // without wrapping.
    Put32(enumeration, 2, 0xFFFFFFFF);
    EXPECT_EQ(PrepareSetting(enumeration.data(), enumeration.size(), TWON_ENUMERATION, "", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::BadValue);
    // Blocks shorter than the container's fixed fields.
    auto shortOne = Container({4, 0, 1});
    EXPECT_EQ(PrepareSetting(shortOne.data(), shortOne.size(), TWON_ONEVALUE, "1", PixelTypeName, NameOf, &setting),
              PrepareResult::BadValue);
    // One byte short of the 22 a range needs. The zero ItemType is TWTY_INT8, which has a width,
    // so only the length can cause the refusal.
    std::vector<uint8_t> shortRange(21);
    EXPECT_EQ(PrepareSetting(shortRange.data(), shortRange.size(), TWON_RANGE, "", PixelTypeName, NameOf, &setting),
              PrepareResult::BadValue);
    // Item types without a width, and kinds that are not containers.
    std::vector<uint8_t> strings(14 + 34);
    // One 34-byte item fills the block exactly, so count and size agree and the refusal comes from
    // the type.
    strings[0] = TWTY_STR32;
    Put32(strings, 2, 1);
    EXPECT_EQ(PrepareSetting(strings.data(), strings.size(), TWON_ENUMERATION, "", PixelTypeName, NameOf, &setting),
              PrepareResult::BadValue);
    EXPECT_EQ(PrepareSetting(shortOne.data(), shortOne.size(), 99, "", PixelTypeName, NameOf, &setting),
              PrepareResult::BadValue);
    EXPECT_EQ(PrepareSetting(nullptr, 0, TWON_ONEVALUE, "", PixelTypeName, NameOf, &setting),
              PrepareResult::BadValue);
}

TEST(PrepareSetting, TextsThatWouldNotReadBackWholeAreRefused) {
    // 30 items of "TWPT_GRAY" make a text far longer than a value read takes.
    std::vector<uint8_t> enumeration(14 + 30 * 2);
    enumeration[0] = TWTY_UINT16;
    // Thirty names of nine characters and 29 commas come to 299 characters. Such a text is refused
    // here, at the time of setting, so that it is not cut when read later.
    Put32(enumeration, 2, 30);
    for (int i = 0; i < 30; ++i) enumeration[14 + 2 * i] = 1;
    SettingText setting;
    EXPECT_EQ(PrepareSetting(enumeration.data(), enumeration.size(), TWON_ENUMERATION, "", PixelTypeName, NameOf,
                             &setting),
              PrepareResult::BadValue);
}

TEST(RedirectFile, WholeContentWithoutItsLineEnding) {
    char path[260];
    const char plain[] = "C:\\settings\\LMT_32.src";
    ASSERT_TRUE(RedirectPathFromBytes(plain, sizeof plain - 1, path, sizeof path));
    EXPECT_STREQ(path, plain);
    const char ended[] = "C:\\settings\\LMT_32.src\r\n";
    ASSERT_TRUE(RedirectPathFromBytes(ended, sizeof ended - 1, path, sizeof path));
    EXPECT_STREQ(path, plain);

    std::string longest(259, 'a');
    ASSERT_TRUE(RedirectPathFromBytes(longest.data(), longest.size(), path, sizeof path));
    EXPECT_EQ(std::strlen(path), 259u);
    // These 261 bytes are more than the buffer holds, yet the path without its ending is 259
    // characters and fits with its terminator. The ending must therefore come off before the
    // length is judged.
    std::string withEnding = longest + "\r\n";
    EXPECT_TRUE(RedirectPathFromBytes(withEnding.data(), withEnding.size(), path, sizeof path));
    // 260 characters would fill the buffer and leave no room for the terminator, so the path is
    // refused, not shortened.
    std::string tooLong(260, 'a');
    EXPECT_FALSE(RedirectPathFromBytes(tooLong.data(), tooLong.size(), path, sizeof path));
    EXPECT_FALSE(RedirectPathFromBytes("\r\n", 2, path, sizeof path));
    EXPECT_FALSE(RedirectPathFromBytes("", 0, path, sizeof path));
}

}  // namespace
