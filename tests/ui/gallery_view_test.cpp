// The gallery view's rules: cell geometry and hit tests, selection with Shift and Ctrl, the
// navigation keys with their beeps and scrolls, and the texts drawn in and around the cells.
#include <gtest/gtest.h>

#include <string>

#include "view_fixture.h"

namespace {

using viewtest::MakeGallery;
using viewtest::Press;
using viewtest::SelectedCount;

// Cells are numbered along the rows, three to a row, so cell k sits in column k % 3 and row k / 3.
// The corners step by 118 across and 116 down from (164, 42): cell 5 is column 2, row 1, which
// gives 164 + 2 * 118 = 400 and 42 + 116 = 158.
TEST(GalleryGeometry, CellCornersFollowTheThreeColumnGrid) {
    const struct {
        int k, x, y;
    } cases[] = {{0, 164, 42}, {1, 282, 42}, {2, 400, 42}, {3, 164, 158}, {5, 400, 158}, {8, 400, 274}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(CellCorner(c.k).x, c.x);
        EXPECT_EQ(CellCorner(c.k).y, c.y);
    }
}

TEST(GalleryGeometry, HitTestSharesBordersWithTheLowerCellAndSkipsEmptyCells) {
    auto state = MakeGallery(10);
    // Ten pictures need four rows and a page shows three, so the last top row is 1. The cases with
    // top row 1 rely on this: that page holds pictures 3 to 9 and leaves its last two cells empty.
    ASSERT_EQ(state->LastTopRow, 1);
    const struct {
        int16_t topRow;
        int x, y;
        // The expected value is a picture's index in the gallery, not its cell on the page, and -1
        // means no picture. With top row 1, (200, 300) lies in cell 6, so the answer is 1 * 3 + 6
        // = 9, while (283, 300) lies in cell 7, whose index 10 is past the end.
        int16_t index;
    } cases[] = {
        {0, 164, 42, 0},    {0, 163, 42, -1},  {0, 164, 41, -1},  {0, 282, 42, 0},  // left cell wins the border
        {0, 283, 42, 1},    {0, 518, 100, 2},  {0, 519, 100, -1}, {0, 200, 158, 0},  // upper cell wins
        {0, 200, 159, 3},   {0, 400, 274, 4},  // a shared corner goes to the lowest cell
         {0, 518, 390, 8},  {0, 518, 391, -1},
        {1, 200, 60, 3},    {1, 200, 300, 9},  {1, 283, 300, -1}, {1, 450, 300, -1},  // two empty cells
        {1, 282, 300, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.topRow) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        state->TopRow = c.topRow;
        EXPECT_EQ(HitTestCellIn(*state, c.x, c.y), c.index);
    }
    // Without pictures, even a point well inside the first cell hits nothing.
    auto empty = MakeGallery(0);
    EXPECT_EQ(HitTestCellIn(*empty, 200, 60), -1);
}

TEST(GalleryGeometry, ThumbnailHatchAndFrameSitByRotation) {
    for (uint8_t rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(int(rotation));
        const bool portrait = rotation % 2 == 1;
        EXPECT_EQ(IsPortrait(rotation), portrait);
        // Both shapes share the centre point (59, 55) within the cell: 19 + 80 / 2 equals 29 + 60
        // / 2, and 25 + 60 / 2 equals 15 + 80 / 2. Changing one offset alone would break that.
        EXPECT_EQ(ThumbnailOffset(rotation).x, portrait ? 29 : 19);
        EXPECT_EQ(ThumbnailOffset(rotation).y, portrait ? 15 : 25);
        const FrameCorners frame = CurrentFrameCorners(rotation);
        // 4 pixels outside the 80 x 60 or 60 x 80 thumbnail.
        EXPECT_EQ(frame.left, ThumbnailOffset(rotation).x - 4);
        EXPECT_EQ(frame.top, ThumbnailOffset(rotation).y - 4);
        EXPECT_EQ(frame.right, ThumbnailOffset(rotation).x + (portrait ? 60 : 80) + 4);
        EXPECT_EQ(frame.bottom, ThumbnailOffset(rotation).y + (portrait ? 80 : 60) + 4);
    }
}

// A page starts at picture TopRow * 3, and a picture's cell is its index minus that start, valid
// from 0 to 8. Here the start is 3, so picture 9 is in cell 6, picture 2 lies above the page and
// index 12 would need cell 9.
TEST(GalleryView, TenPicturesOpenOnTheLastPageWithItsFirstPictureCurrent) {
    auto state = MakeGallery(10);
    EXPECT_EQ(state->TopRow, 1);
    EXPECT_EQ(state->CurrentPicture, 3);
    EXPECT_EQ(VisibleCell(*state, 3), 0);
    EXPECT_EQ(VisibleCell(*state, 9), 6);
    EXPECT_EQ(VisibleCell(*state, 2), -1);
    EXPECT_EQ(VisibleCell(*state, 12), -1);
}

// One key press, with the page and current picture before it and after it. For a beep the last two
// values repeat the starting ones, because a refused key must change nothing.
struct KeyCase {
    const char* name;
    int count;
    int16_t topRow;
    int16_t current;
    int key;
    KeyOutcome outcome;
    int16_t newCurrent;
    int16_t newTopRow;
};

// Page Down and End select the first picture of the page they reach and never pass the last page:
// Page Down from top row 5 of 30 pictures wants row 8, gets 7 and selects 21. The page keys, Home
// and End beep according to the page alone, so Page Up on the first page leaves picture 4 current.
// Down beeps only in the last row; from picture 7 it aims at 10 and is clamped to 9.
TEST(GalleryKeys, MovesBeepsAndScrollsByTheTable) {
    const KeyCase cases[] = {
        {"Down clamps to the last picture", 10, 1, 7, kKeyDown, KeyOutcome::Move, 9, 1},
        {"Down on the last row beeps", 10, 1, 9, kKeyDown, KeyOutcome::Beep, 9, 1},
        {"Down scrolls one row", 10, 0, 6, kKeyDown, KeyOutcome::Move, 9, 1},
        {"Down inside the page", 10, 0, 1, kKeyDown, KeyOutcome::Move, 4, 0},
        {"Right on the last picture beeps", 10, 1, 9, kKeyRight, KeyOutcome::Beep, 9, 1},
        {"Right past the page scrolls", 12, 0, 8, kKeyRight, KeyOutcome::Move, 9, 1},
        {"Left on picture 0 beeps", 10, 0, 0, kKeyLeft, KeyOutcome::Beep, 0, 0},
        {"Left above the page scrolls up", 10, 1, 3, kKeyLeft, KeyOutcome::Move, 2, 0},
        {"Up on the first row beeps", 10, 0, 2, kKeyUp, KeyOutcome::Beep, 2, 0},
        {"Up scrolls up", 10, 1, 4, kKeyUp, KeyOutcome::Move, 1, 0},
        {"Page Up from TopRow 1", 10, 1, 3, kKeyPageUp, KeyOutcome::Move, 0, 0},
        {"Page Up on the first page beeps", 10, 0, 4, kKeyPageUp, KeyOutcome::Beep, 4, 0},
        {"Home", 30, 5, 17, kKeyHome, KeyOutcome::Move, 0, 0},
        {"Home on the first page beeps", 30, 0, 4, kKeyHome, KeyOutcome::Beep, 4, 0},
        {"End selects the last page's first picture", 10, 0, 0, kKeyEnd, KeyOutcome::Move, 3, 1},
        {"End on the last page beeps", 10, 1, 8, kKeyEnd, KeyOutcome::Beep, 8, 1},
        {"Page Down", 30, 0, 1, kKeyPageDown, KeyOutcome::Move, 9, 3},
        {"Page Down stops at the last page", 30, 5, 16, kKeyPageDown, KeyOutcome::Move, 21, 7},
        {"Page Down to the last page", 30, 6, 18, kKeyPageDown, KeyOutcome::Move, 21, 7},
        {"Page Down on the last page beeps", 30, 7, 25, kKeyPageDown, KeyOutcome::Beep, 25, 7},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = MakeGallery(c.count);
        state->TopRow = c.topRow;
        // The plain selection narrows the span to the starting picture, so the checks after the
        // key also prove that a beep leaves the selection as it was.
        SelectPictureIn(state.get(), 0, 0, c.current);
        ApplyButtonRules(state.get(), ButtonConditions{});
        EXPECT_EQ(Press(state.get(), c.key), c.outcome);
        EXPECT_EQ(state->CurrentPicture, c.newCurrent);
        EXPECT_EQ(state->TopRow, c.newTopRow);
        EXPECT_EQ(state->SelFirst, c.newCurrent);
        // SelEnd is exclusive: it is one past the last picture of the span.
        EXPECT_EQ(state->SelEnd, c.newCurrent + 1);
        EXPECT_EQ(SelectedCount(*state), 1) << "a plain move selects only the new picture";
        EXPECT_TRUE(state->Pictures[c.newCurrent].selected != 0);
    }
}

TEST(GalleryKeys, AnEmptyGalleryIgnoresEveryKey) {
    auto state = MakeGallery(0);
    for (int key : {kKeyPageUp, kKeyPageDown, kKeyEnd, kKeyHome, kKeyLeft, kKeyUp, kKeyRight, kKeyDown}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(PlanNavigationKey(*state, key).outcome, KeyOutcome::Nothing);
    }
    // -1 stands for no current picture, so a navigation key has no index to move from.
    EXPECT_EQ(state->CurrentPicture, -1);
}

TEST(GalleryKeys, LeftAndRightOnTheSourceButtonsMoveBetweenThem) {
    // The source buttons exchange the focus with or without pictures, although an empty gallery
    // ignores the same keys.
    for (int count : {0, 10}) {
        SCOPED_TRACE(count);
        auto state = MakeGallery(count);
        const int16_t current = state->CurrentPicture;
        state->FocusedButton = kButtonCamera;
        EXPECT_EQ(Press(state.get(), kKeyRight), KeyOutcome::FocusPC);
        EXPECT_EQ(state->FocusedButton, kButtonPC);
        EXPECT_EQ(state->SourcePairFocus, 1u);
        // Up and Down do nothing while a source button has the focus. With ten pictures, Down in
        // the gallery would have moved from picture 3 to 6.
        EXPECT_EQ(Press(state.get(), kKeyUp), KeyOutcome::Nothing);
        EXPECT_EQ(Press(state.get(), kKeyDown), KeyOutcome::Nothing);
        EXPECT_EQ(Press(state.get(), kKeyLeft), KeyOutcome::FocusCamera);
        EXPECT_EQ(state->FocusedButton, kButtonCamera);
        EXPECT_EQ(state->SourcePairFocus, 0u);
        EXPECT_EQ(state->CurrentPicture, current) << "the gallery does not move";
    }
}

// The current picture goes 4, 5, 6, 9 and takes the anchor along. The span, from SelFirst up to
// but not including SelEnd, grows from 4..5 to 4..10 while only picture 4 is selected. It
// therefore bounds the pictures touched and does not tell which of them are selected.
TEST(GallerySelection, CtrlArrowsMoveTheCurrentPictureAndWidenTheSpanWithoutSelecting) {
    auto state = MakeGallery(10);
    SelectPictureIn(state.get(), 0, 0, 4);
    Press(state.get(), kKeyRight, kModifierCtrl);
    Press(state.get(), kKeyRight, kModifierCtrl);
    Press(state.get(), kKeyDown, kModifierCtrl);
    EXPECT_EQ(state->CurrentPicture, 9);
    EXPECT_EQ(state->SelAnchor, 9);
    EXPECT_EQ(state->SelFirst, 4);
    EXPECT_EQ(state->SelEnd, 10);
    EXPECT_EQ(SelectedCount(*state), 1);
    EXPECT_TRUE(state->Pictures[4].selected != 0);
    Press(state.get(), kKeyLeft, kModifierCtrl);
    EXPECT_EQ(state->SelFirst, 4);
    EXPECT_EQ(state->SelEnd, 10) << "the span only grows";
}

TEST(GallerySelection, PlainShiftAndCtrlClicks) {
    auto state = MakeGallery(20);
    SelectPictureIn(state.get(), 0, 1, 5);  // plain click
    EXPECT_EQ(SelectedCount(*state), 1);
    EXPECT_EQ(state->SelAnchor, 5);

    SelectPictureIn(state.get(), kModifierShift, 1, 8);  // range from the anchor
    EXPECT_EQ(state->SelFirst, 5);
    EXPECT_EQ(state->SelEnd, 9);
    EXPECT_EQ(state->CurrentPicture, 8);
    EXPECT_EQ(state->SelAnchor, 5) << "Shift keeps the anchor";
    EXPECT_EQ(SelectedCount(*state), 4);

    // The range is rebuilt from anchor 5, so 2 to 5 are selected and 6 to 8 dropped. The count is
    // 4 both before and after, which is why picture 8 is checked by itself.
    SelectPictureIn(state.get(), kModifierShift, 1, 2);  // the other side of the anchor
    EXPECT_EQ(state->SelFirst, 2);
    EXPECT_EQ(state->SelEnd, 6);
    EXPECT_EQ(SelectedCount(*state), 4);
    EXPECT_FALSE(state->Pictures[8].selected != 0) << "the old span is cleared";

    // The span now reaches from 2 to 12 although 6 to 11 stay unselected, and the toggled picture
    // becomes the anchor.
    SelectPictureIn(state.get(), kModifierCtrl, 1, 12);  // Ctrl toggles one more in
    EXPECT_EQ(SelectedCount(*state), 5);
    EXPECT_EQ(state->SelFirst, 2);
    EXPECT_EQ(state->SelEnd, 13);
    EXPECT_EQ(state->SelAnchor, 12);
    // A picture toggled out still becomes the anchor; the next range starts at 3 because of it.
    SelectPictureIn(state.get(), kModifierCtrl, 1, 3);  // and one out
    EXPECT_FALSE(state->Pictures[3].selected != 0);
    EXPECT_EQ(SelectedCount(*state), 4);

    // The result is a fresh range from anchor 3 to 14, twelve pictures, and picture 2 drops out. A
    // toggle would have given five selected pictures instead.
    SelectPictureIn(state.get(), kModifierShift | kModifierCtrl, 1, 14);  // Shift is tested first
    EXPECT_EQ(state->SelFirst, 3);
    EXPECT_EQ(state->SelEnd, 15);
    EXPECT_EQ(SelectedCount(*state), 12);

    SelectPictureIn(state.get(), 0, 1, 0);  // a plain click clears the whole span
    EXPECT_EQ(SelectedCount(*state), 1);
    EXPECT_TRUE(state->Pictures[0].selected != 0);
}

TEST(GallerySelection, IndexesAreClampedToTheGallery) {
    auto state = MakeGallery(10);
    SelectPictureIn(state.get(), 0, 0, -6);
    EXPECT_EQ(state->CurrentPicture, 0);
    SelectPictureIn(state.get(), 0, 0, 30);
    EXPECT_EQ(state->CurrentPicture, 9);
    auto empty = MakeGallery(0);
    // An empty gallery has no valid index to clamp to, so the current picture must stay -1 rather
    // than become 0.
    SelectPictureIn(empty.get(), 0, 0, 3);
    EXPECT_EQ(empty->CurrentPicture, -1) << "nothing to select";
}

TEST(GalleryButtons, TopToBottomCommandsMoveLikeTheirKeys) {
    auto state = MakeGallery(30);  // LastTopRow 7
    const struct {
        int16_t button;
        int16_t topRow, current;
        int index;
        bool scroll;
        int16_t row;
    } cases[] = {
        {kButtonTop, 7, 21, 0, true, 0},       {kButtonTop, 0, 4, 0, false, 0},
        {kButtonPageUp, 7, 21, 12, true, 4},   {kButtonLineUp, 7, 21, 18, true, 6},
        {kButtonLineDown, 0, 7, 10, true, 1},  {kButtonLineDown, 0, 1, 4, false, 0},
        {kButtonPageDown, 6, 18, 21, true, 7}, {kButtonBottom, 2, 6, 21, true, 7},
        {kButtonBottom, 7, 25, 21, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        state->TopRow = c.topRow;
        SelectPictureIn(state.get(), 0, 0, c.current);
        const GalleryMove move = ButtonMove(*state, c.button);
        EXPECT_EQ(move.index, c.index);
        SelectPictureIn(state.get(), 0, 0, move.index);
        // ScrollAfterMove receives the state and the flag but not the index, so the new picture
        // has to be selected first. Line down from 7 selects 10, which is in row 3 and below a
        // page of rows 0 to 2, so the page moves to top row 1.
        const ScrollStep step = ScrollAfterMove(*state, move.scroll);
        EXPECT_EQ(step.scroll, c.scroll);
        if (c.scroll) {
            EXPECT_EQ(step.row, c.row);
        }
    }
    // A requested top row is held between 0 and LastTopRow.
    EXPECT_EQ(ScrolledTopRow(*state, 40), 7);
    EXPECT_EQ(ScrolledTopRow(*state, -2), 0);
}

TEST(GalleryTexts, DateHeaderNameAndSoundLength) {
    char text[40];
    CellDateText("26/12/18 16:58:07", text, sizeof text);
    EXPECT_STREQ(text, "26/12/18 16:58");
    CellDateText("", text, sizeof text);
    EXPECT_STREQ(text, "") << "a time the platform could not break down";
    // The text loses its seconds, the last three characters. One shorter than that must give an
    // empty text, not a negative length.
    CellDateText("ab", text, sizeof text);
    EXPECT_STREQ(text, "");

    auto state = MakeGallery(3);
    PictureRecord& picture = state->Pictures[1];
    HeaderName(picture, text, sizeof text);
    EXPECT_STREQ(text, "AUT00002.JPG");
    // Sound names are packed in fields of 13 bytes, twelve characters and a zero, so the second
    // name starts at offset 13.
    char sounds[2 * 13] = "SND00002.WAV";
    std::memcpy(sounds + 13, "SND00003.WAV", 13);
    // An empty picture name marks the entry as having sound only.
    picture.pictureName[0] = '\0';
    picture.soundNames = sounds;
    picture.soundCount = 2;
    HeaderName(picture, text, sizeof text);
    EXPECT_STREQ(text, "SND00002.WAV") << "a sound-only entry shows its first memo";
    picture.soundCount = 0;
    HeaderName(picture, text, sizeof text);
    EXPECT_STREQ(text, "");
    // The record only borrows the local array, so the pointer is taken back before the state is
    // destroyed.
    picture.soundNames = nullptr;

    // The length is what remains after the played part, divided by 11000 and rounded down: (56000
    // - 11000) / 11000 gives 4. When more was played than the total, the result is 0, since the
    // unsigned difference would wrap to a huge length.
    const struct {
        uint32_t total, played;
        const char* text;
    } lengths[] = {{0, 0, "0sec"}, {10999, 0, "0sec"}, {11000, 0, "1sec"}, {56000, 11000, "4sec"},
                   {1000, 5000, "0sec"}};
    for (const auto& c : lengths) {
        SoundLengthText(c.total, c.played, "sec", text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.total << " " << c.played;
    }
}

}  // namespace
