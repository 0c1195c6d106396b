// The companion's data of an acquisition: the date and time texts, the property values, the
// placeholder image and the rules for the file names the companion hands over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../../pictures/companion_texts.h"

namespace {

// Stands in for the companion's text lookup. Ids with a known value give a plain word, and other
// ids give their number in the form of a label, so id 176 becomes "L176=". A wrong id in the table
// therefore shows up in the compared string.
void FakeText(uint16_t id, char* out, size_t size) {
    const char* text = "";
    switch (id) {
        case kTextQualityBest: text = "Best"; break;
        case kTextQualityBetter: text = "Better"; break;
        case kTextQualityFine: text = "Fine"; break;
        case kTextQualityNormal: text = "Normal"; break;
        case kTextQualityEconomy: text = "Economy"; break;
        case kTextYes: text = "Yes"; break;
        case kTextNo: text = "No"; break;
        case kTextColour: text = "Color"; break;
        case kTextGreyscale: text = "Grayscale"; break;
        default: snprintf(out, size, "L%u=", id); return;
    }
    snprintf(out, size, "%s", text);
}

// The two-digit year is split at 70: 70 to 99 get 19 in front and 00 to 69 get 20. So "69/12/31"
// becomes 12/31/2069 and "70/01/01" becomes 01/01/1970, with the order turned from year first to
// month first.
TEST(CompanionTexts, DateGetsItsCenturyFromTheYear) {
    struct Case {
        const char* dateTime;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"69/12/31 23:59:59", "12/31/2069", "23:59:59"},
        {"70/01/01 00:00:00", "01/01/1970", "00:00:00"},
        {"00/02/29 12:00:01", "02/29/2000", "12:00:01"},
        {"99/07/04 08:30:15", "07/04/1999", "08:30:15"},
    };
    for (const Case& c : cases) {
        char date[16], time[16];
        ASSERT_TRUE(ShootingDateText(c.dateTime, date, sizeof date)) << c.dateTime;
        ASSERT_TRUE(ShootingTimeText(c.dateTime, time, sizeof time)) << c.dateTime;
        EXPECT_STREQ(date, c.date);
        EXPECT_STREQ(time, c.time);
    }
    // Not of the gallery's form: no value rather than a wrong one.
    for (const char* bad : {"", "69/12/31", "6x/12/31 23:59:59", "69-12-31 23:59:59"}) {
        // The buffer starts as "x" so that the empty result shows the function clears it on
        // refusal, and not that it was empty before.
        char date[16] = "x";
        EXPECT_FALSE(ShootingDateText(bad, date, sizeof date)) << bad;
        EXPECT_STREQ(date, "");
    }
}

TEST(CompanionTexts, ExposureAndQualityWords) {
    // Exposure is written in thirds, so a full stop reads "3/3" and zero reads "0/0". The two ends
    // differ: -2.0 is held at "-3/3", while 1.5 gives an empty text. NAN gives an empty text too,
    // never a null pointer, since EXPECT_STREQ compares it with "".
    const std::pair<float, const char*> exposures[] = {
        {0.0f, "0/0"},   {-1.0f, "-3/3"}, {-0.667f, "-2/3"}, {-0.333f, "-1/3"}, {0.333f, "1/3"},
        {0.667f, "2/3"}, {1.0f, "3/3"},   {1.5f, ""},        {-2.0f, "-3/3"},    {NAN, ""},
    };
    for (const auto& [stops, text] : exposures) EXPECT_STREQ(ExposureText(stops), text) << stops;
    // A fraction does not lift a quality to the next word: 2.9 is still Normal and 10.5 still
    // Best. Numbers between the known steps, such as 3 and 5, have no word and give id 0.
    EXPECT_EQ(QualityTextId(1.0f), kTextQualityEconomy);
    EXPECT_EQ(QualityTextId(2.9f), kTextQualityNormal);
    EXPECT_EQ(QualityTextId(4.0f), kTextQualityFine);
    EXPECT_EQ(QualityTextId(6.0f), kTextQualityBetter);
    EXPECT_EQ(QualityTextId(10.5f), kTextQualityBest);
    // 1e30 and NAN have no int value, and converting them to one is undefined in C++, so they must
    // be turned away before any such conversion.
    for (float none : {0.0f, 3.0f, 5.0f, -1.0f, 1e30f, NAN}) EXPECT_EQ(QualityTextId(none), 0) << none;
}

// Follows the values through all three steps: StorePropertyRecords packs them into records,
// FillPropertyLabels writes the labels, and AppendPropertyValues reads the records and adds each
// value behind its label.
TEST(CompanionTexts, LabelsTakeTheRecordsValues) {
    static ImgPropertyRecord records[kImgPropertyRecordCount];
    ImgProperties properties{};
    properties.flash = true;
    properties.exposure = -1.0f / 3;
    properties.quality = 10;
    properties.colour = false;
    properties.macro = 0;
    snprintf(properties.mode, sizeof properties.mode, "Night");
    snprintf(properties.owner, sizeof properties.owner, "Ann");
    StorePropertyRecords(properties, records);
    char table[kPropertyCount][kPropertyTextSize];
    // Filling the table with 'x' leaves no zero byte in it, so the comparisons hold only if
    // FillPropertyLabels ends each string itself.
    memset(table, 'x', sizeof table);
    FillPropertyLabels(table, "05/06/07 08:09:10", FakeText);
    EXPECT_STREQ(table[0], "L176=");
    // Date and time are complete after the first step because they come from the date text passed
    // in. The other rows stay bare labels, like "L184=", until the records are read.
    EXPECT_STREQ(table[3], "L179=06/07/2005");
    EXPECT_STREQ(table[4], "L180=08:09:10");
    EXPECT_STREQ(table[8], "L184=");
    AppendPropertyValues(table, records, FakeText);
    // The rows follow the label ids and not the order of the fields set above. Macro 0 gives the
    // "No" of row 6 and the flash gives the "Yes" of row 7.
    const char* expected[] = {"L176=Best", "L177=Grayscale", "L178=Ann",   "L179=06/07/2005", "L180=08:09:10",
                              "L181=Night", "L182=No",       "L183=Yes", "L184=-1/3"};
    for (int k = 0; k < kPropertyCount; ++k) EXPECT_STREQ(table[k], expected[k]) << k;
    // An owner that fills its whole field is read within it.
    memset(records[kImgOwnerRecord - 1].bytes + kImgOwnerAt, 'o', kImgOwnerSize + 2);
    // The labels are written afresh before the second append, because values are added behind
    // whatever text a row already holds.
    FillPropertyLabels(table, "05/06/07 08:09:10", FakeText);
    AppendPropertyValues(table, records, FakeText);
    // The fill ran two bytes past the owner field, so no zero byte inside or just behind it could
    // end the text. The length must come from the field's size, less one byte.
    EXPECT_EQ(strlen(table[2]), strlen("L178=") + kImgOwnerSize - 1);
}

TEST(CompanionTexts, PlaceholderIsTheTenByOneBlackImage) {
    uint8_t bytes[kPlaceholderSize];
    MakePlaceholderBitmap(bytes);
    // Reads four bytes with the lowest first, as BMP headers store them. The top byte is widened
    // before its shift, since a byte of 0x80 or more moved up 24 places does not fit a signed int.
    auto get32 = [&](size_t at) { return uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Ten pixels of three bytes make 30, padded to a row of 32. With the 54 header bytes that
    // gives a file of 86.
    EXPECT_EQ(get32(2), 86u);
    EXPECT_EQ(get32(10), 54u);
    EXPECT_EQ(get32(14), 40u);
    EXPECT_EQ(get32(18), 10u);
    EXPECT_EQ(get32(22), 1u);
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);
    EXPECT_EQ(get32(30), 0u);
    EXPECT_EQ(get32(34), 32u);
    EXPECT_EQ(get32(38), 0xFFFFFFFFu);
    EXPECT_EQ(get32(42), 0xFFFFFFFFu);
    // From byte 46 on come the last two header fields and then the pixel row. All are zero, which
    // makes the pixels black.
    for (size_t i = 46; i < kPlaceholderSize; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(CompanionNames, TifRuleAndPlainPaths) {
    // Only the last three characters count, in either case, and no dot is asked for: "tIf" passes.
    // A name shorter than three characters or a null pointer is refused.
    EXPECT_TRUE(IsTifName("C:\\a\\b.TIF"));
    EXPECT_TRUE(IsTifName("c:\\a\\b.tif"));
    EXPECT_TRUE(IsTifName("tIf"));
    EXPECT_FALSE(IsTifName("C:\\a\\b.bmp"));
    EXPECT_FALSE(IsTifName("if"));
    EXPECT_FALSE(IsTifName(""));
    EXPECT_FALSE(IsTifName(nullptr));

    // A plain path is absolute, starting with a drive and a separator or with a server and share,
    // and ends in a file name. Device names are refused even with an extension or a space behind
    // them, as in "CON .txt", but only as whole names, so console.tif and com10.tif pass. Dot
    // folders, doubled separators, streams, wildcards and control characters are refused as well.
    const std::pair<const char*, bool> paths[] = {
        {"C:\\users\\me\\out.tif", true},
        {"d:/pictures/out.wav", true},
        {"\\\\server\\share\\out.tif", true},
        {"", false},
        {"out.tif", false},
        {"\\out.tif", false},
        {"C:out.tif", false},
        {"C:\\folder\\", false},
        {"\\\\.\\COM1", false},
        {"\\\\?\\C:\\out.tif", false},
        {"C:\\dev\\NUL", false},
        {"C:\\dev\\nul.tif", false},
        {"C:\\dev\\com3.wav", false},
        {"C:\\dev\\lpt1", false},
        {"C:\\dev\\CON .txt", false},
        {"C:\\dev\\console.tif", true},
        {"C:\\dev\\com10.tif", true},
        {"C:\\a\\..\\windows\\x.tif", false},
        {"C:\\a\\.\\x.tif", false},
        {"C:\\a\\\\x.tif", false},
        {"C:\\a\\x.tif:stream", false},
        {"C:\\a\\*.tif", false},
        {"C:\\a\\x?.tif", false},
        {"C:\\a\\x|y.tif", false},
        {"C:\\a\\x\ty.tif", false},
    };
    for (const auto& [path, plain] : paths) EXPECT_EQ(IsPlainFilePath(path), plain) << path;
    EXPECT_FALSE(IsPlainFilePath(nullptr));
    // Three characters and 300 more make 303, above the classic Windows limit of 260.
    EXPECT_FALSE(IsPlainFilePath(("C:\\" + std::string(300, 'a')).c_str())) << "longer than a path";

    // Case, the kind of slash and a trailing separator make no difference, and a folder counts as
    // inside itself.
    EXPECT_TRUE(PathIsInside("C:\\windows\\x.tif", "C:\\windows"));
    EXPECT_TRUE(PathIsInside("c:/WINDOWS/twain_32/LMT_32/LMT_32.ini", "C:\\windows\\"));
    EXPECT_TRUE(PathIsInside("C:\\windows", "C:\\windows"));
    // A common beginning is not enough: after "C:\windows" the path must end or go on with a
    // separator, and here a 2 follows.
    EXPECT_FALSE(PathIsInside("C:\\windows2\\x.tif", "C:\\windows"));
    EXPECT_FALSE(PathIsInside("C:\\win", "C:\\windows"));
    EXPECT_FALSE(PathIsInside("D:\\windows\\x.tif", "C:\\windows"));
}

}  // namespace
