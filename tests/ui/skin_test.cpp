// The portable skin logic: button tables, hit tests, the dialog Tab order, number texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui.h"

namespace {

// The look ids 1 to 4 are fillers: the tests that use this helper depend on the enabled flag and
// the rectangle.
SkinButton Button(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, bool enabled = true) {
    return SkinButton{enabled ? 1u : 0u, 1, 2, 3, 4, left, top, right, bottom};
}

TEST(SkinButtons, MainTableHoldsTheNineteenButtonsInCommandOrder) {
    const ButtonDefinition& acquire = MainButtonDefinitions[kButtonAcquire];
    EXPECT_EQ(acquire.left, 13);
    EXPECT_EQ(acquire.top, 233);
    // Right and bottom are exclusive: 127 - 13 = 114 and 256 - 233 = 23, exactly the size of the
    // bitmaps 1200 to 1210.
    EXPECT_EQ(acquire.right, 127);
    EXPECT_EQ(acquire.bottom, 256);
    EXPECT_EQ(acquire.normal, 1201);
    EXPECT_EQ(acquire.pressed, 1200);
    EXPECT_EQ(acquire.disabled, 1202);
    EXPECT_EQ(acquire.focused, 1203);
    const ButtonDefinition& pc = MainButtonDefinitions[kButtonPC];
    EXPECT_EQ(pc.left, 70);
    EXPECT_EQ(pc.bottom, 195);
    EXPECT_EQ(pc.normal, 1271);
    EXPECT_EQ(pc.focused, 1272);
    // Every look of the main buttons lies in 1200..1275.
    for (const ButtonDefinition& row : MainButtonDefinitions) {
        for (uint16_t id : {row.normal, row.pressed, row.disabled, row.focused}) {
            EXPECT_GE(id, 1200);
            EXPECT_LE(id, 1275);
        }
        EXPECT_LT(row.left, row.right);
        EXPECT_LT(row.top, row.bottom);
    }
    EXPECT_EQ(DialogButtonDefinitions[6].normal, 1166);
    // Look ids follow no common order: here pressed is two above normal, while for Acquire it is
    // one below. Code has to read the table instead of calculating an id.
    EXPECT_EQ(DialogButtonDefinitions[6].pressed, 1168);
}

TEST(SkinButtons, CopyingDefinitionsKeepsTheEnabledFlags) {
    SkinButton buttons[kMainButtonCount] = {};
    // Set before the copy, with Acquire left at 0, so the test sees that copying neither clears
    // nor sets the flag.
    buttons[kButtonExit].enabled = 1;
    CopyButtonDefinitions(MainButtonDefinitions, kMainButtonCount, buttons);
    EXPECT_EQ(buttons[kButtonExit].enabled, 1u);
    EXPECT_EQ(buttons[kButtonAcquire].enabled, 0u);
    EXPECT_EQ(buttons[kButtonExit].normal, 1209u);
    EXPECT_EQ(buttons[kButtonExit].disabled, 1209u);
    EXPECT_EQ(buttons[kButtonHelp].left, 525);
}

TEST(SkinButtons, HitTestExcludesRightAndBottomEdgesAndDisabledButtons) {
    // Buttons 0 and 1 overlap from 15 to 19 in both directions, which is what the cases at (15,
    // 15) and (19, 19) rely on.
    const SkinButton buttons[] = {Button(10, 10, 20, 20), Button(15, 15, 30, 30), Button(40, 0, 50, 10, false)};
    struct Case {
        int x, y, expected;
    } cases[] = {
        {10, 10, 0}, {19, 19, 0}, {20, 19, 1}, {19, 20, 1}, {9, 10, -1}, {29, 29, 1},
        {30, 29, -1}, {15, 15, 0},  // the first in index order wins an overlap
        {45, 5, -1},                // disabled
    };
    for (const Case& c : cases) {
        // Both range ends are inclusive: button 2 is tried for (45, 5) and refused for being
        // disabled.
        EXPECT_EQ(HitTestButtons(buttons, 0, 2, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    EXPECT_EQ(HitTestButtons(buttons, 1, 2, 15, 15), 1) << "only the range is tried";
}

TEST(SkinButtons, DialogTabStopWrapsAndSkipsDisabledButtons) {
    SkinButton buttons[kDialogButtonCount] = {};
    // Button 2 is the disabled one, so forward from 1 goes to 3, and forward from 3 wraps to 0.
    for (int i = 0; i < 4; ++i) buttons[i] = Button(0, 0, 1, 1, i != 2);
    struct Case {
        int16_t focus;
        bool backwards;
        int16_t expected;
    } cases[] = {
        {0, false, 1}, {1, false, 3}, {3, false, 0}, {0, true, 3}, {3, true, 1}, {1, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextTabStopIn(buttons, c.focus, 0, 3, c.backwards), c.expected)
            << c.focus << (c.backwards ? " back" : " forward");
    }
    SkinButton lonely[kDialogButtonCount] = {};
    lonely[1] = Button(0, 0, 1, 1);
    EXPECT_EQ(NextTabStopIn(lonely, 1, 0, 2, false), 1) << "the only enabled button keeps the focus";
}

TEST(NumberTexts, FormatNumberWritesDigitsWithoutLeadingZeros) {
    struct Case {
        // The text holds at most the six lowest digits: 1234567 becomes 234567, and 1000000 leaves
        // just 0.
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {120, "120"}, {999999, "999999"}, {1000000, "0"}, {1234567, "234567"}};
    for (const Case& c : cases) {
        char text[16];
        // Filling the buffer with x exposes a missing terminator, which a zeroed buffer would
        // hide.
        std::memset(text, 'x', sizeof text);
        FormatNumber(text, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(Thumbnails, HeadersFollowTheDisplayDepth) {
    BmpInfoHeader header = MakeThumbnailHeader(false, false);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biPlanes, 1);
    // Landscape is 80 by 60 at three bytes per pixel, so 240 bytes a row. Portrait rows take 180
    // bytes, or 60 with a palette. These are multiples of four, so no row padding enters the
    // sizes.
    EXPECT_EQ(header.biSizeImage, 240u * 60u);
    EXPECT_EQ(header.biClrUsed, 0u);
    header = MakeThumbnailHeader(true, true);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biSizeImage, 60u * 80u);
    EXPECT_EQ(header.biClrUsed, 256u);
    EXPECT_EQ(header.biClrImportant, 256u);
    header = MakeThumbnailHeader(true, false);
    EXPECT_EQ(header.biSizeImage, 180u * 80u);
}

TEST(Progress, StepsDrawAtMostTheTwentyOneSegmentsOfTheBar) {
    EXPECT_EQ(ProgressSegments(-1), 0);
    EXPECT_EQ(ProgressSegments(0), 0);
    EXPECT_EQ(ProgressSegments(10), 10);
    EXPECT_EQ(ProgressSegments(21), 21);
    EXPECT_EQ(ProgressSegments(500), 21);
    EXPECT_EQ(ProgressSegmentX(0), 326);
    // Segments are 6 apart and 4 wide: the last starts at 326 + 6 * 20 = 446 and ends at 450.
    EXPECT_EQ(ProgressSegmentX(20) + 4, kProgressRightX - 2) << "the last segment ends before the right end";
}

}  // namespace
