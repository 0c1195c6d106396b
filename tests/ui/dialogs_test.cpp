// The source and folder dialogs' rules: button set-ups, stepping through the sources, the
// counter text and the folder choice's halves and looks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs.h"

namespace {

// make_unique value-initialises the state and hands the test sole ownership, so buttons set up in
// one test are not seen by another.
std::unique_ptr<DialogState> NewState() { return std::make_unique<DialogState>(); }

bool Enabled(const DialogState& s, int i) { return s.DialogButtons[i].enabled != 0; }

TEST(SourceDialog, SetUpEnablesAllButPreviousWithFocusOnOk) {
    auto s = NewState();
    // Button 7 lies outside the four that the source dialog uses. It is switched on beforehand so
    // that the check below proves the set-up turns leftover buttons off.
    s->DialogButtons[7].enabled = 1;
    SetUpSourceButtons(s.get());
    EXPECT_TRUE(Enabled(*s, kSourceOk));
    EXPECT_TRUE(Enabled(*s, kSourceCancel));
    EXPECT_FALSE(Enabled(*s, kSourcePrevious));
    EXPECT_TRUE(Enabled(*s, kSourceNext));
    EXPECT_FALSE(Enabled(*s, 7));
    EXPECT_EQ(s->DialogFocus, kSourceOk);
    EXPECT_EQ(s->DialogFirst, 0);
    EXPECT_EQ(s->DialogLast, 3);
    EXPECT_EQ(s->DialogButtons[kSourceNext].left, 280);
    EXPECT_EQ(s->DialogButtons[kSourceNext].disabled, 1415u);
}

TEST(SourceDialog, WithTwoSourcesOneNextDisablesNextAndFocusesPrevious) {
    auto s = NewState();
    s->SourceCount = 2;
    SetUpSourceButtons(s.get());
    int16_t index = 0;
    // With two sources the step from 0 to 1 reaches the end at once. Next is disabled there, so
    // the focus has to move to Previous, the only stepping button still enabled.
    StepSourceForward(s.get(), &index);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(Enabled(*s, kSourceNext));
    EXPECT_TRUE(Enabled(*s, kSourcePrevious));
    EXPECT_EQ(s->DialogFocus, kSourcePrevious);
}

TEST(SourceDialog, SteppingThroughThreeSourcesAndBack) {
    auto s = NewState();
    s->SourceCount = 3;
    SetUpSourceButtons(s.get());
    int16_t index = 0;
    // The focus follows the direction of the step while that button stays enabled, and changes
    // sides at an end. The indices 0, 1, 2, 1, 0 give the focus Next, Previous, Previous, Next.
    StepSourceForward(s.get(), &index);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(Enabled(*s, kSourceNext));
    EXPECT_TRUE(Enabled(*s, kSourcePrevious));
    EXPECT_EQ(s->DialogFocus, kSourceNext);
    StepSourceForward(s.get(), &index);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(Enabled(*s, kSourceNext));
    EXPECT_EQ(s->DialogFocus, kSourcePrevious);
    StepSourceBack(s.get(), &index);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(Enabled(*s, kSourcePrevious));
    EXPECT_TRUE(Enabled(*s, kSourceNext));
    EXPECT_EQ(s->DialogFocus, kSourcePrevious);
    StepSourceBack(s.get(), &index);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Enabled(*s, kSourcePrevious));
    EXPECT_EQ(s->DialogFocus, kSourceNext);
}

TEST(SourceDialog, SteppingStaysInsideTheList) {
    auto s = NewState();
    s->SourceCount = 3;
    SetUpSourceButtons(s.get());
    int16_t index = 2;
    // The step is called at the end of the list directly, without going through a button, so the
    // function itself has to keep the index in range.
    StepSourceForward(s.get(), &index);
    EXPECT_EQ(index, 2);
    index = 0;
    StepSourceBack(s.get(), &index);
    EXPECT_EQ(index, 0);
}

TEST(SourceDialog, CounterShowsIndexPlusOneOverCount) {
    struct Case {
        int16_t index, count;
        const char* text;
    };
    // The index counts from 0 and is shown from 1, padded to two places: 0 of 3 gives " 1/3" and 9
    // of 12 gives "10/12". The count is not padded.
    const Case cases[] = {{0, 3, " 1/3"}, {1, 3, " 2/3"}, {9, 12, "10/12"}, {35, 36, "36/36"}, {0, 2, " 1/2"}};
    for (const Case& c : cases) {
        char text[12] = {};
        SourceCounterText(text, c.index, c.count);
        EXPECT_EQ(std::string(text), c.text);
    }
}

TEST(SourceDialog, PictureBoxBounds) {
    // All four edges belong to the box: x runs from 230 to 290 and y from 10 to 55, and one pixel
    // beyond any edge is outside.
    EXPECT_TRUE(InSourcePicture(230, 10));
    EXPECT_TRUE(InSourcePicture(290, 55));
    EXPECT_FALSE(InSourcePicture(229, 20));
    EXPECT_FALSE(InSourcePicture(291, 20));
    EXPECT_FALSE(InSourcePicture(250, 9));
    EXPECT_FALSE(InSourcePicture(250, 56));
}

TEST(FolderDialog, SetUpEnablesThreeWithFocusOnTheChoice) {
    auto s = NewState();
    SetUpFolderButtons(s.get());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Enabled(*s, i));
    EXPECT_FALSE(Enabled(*s, 3));
    EXPECT_EQ(s->DialogFocus, kFolderChoice);
    EXPECT_EQ(s->DialogLast, 2);
    EXPECT_EQ(s->DialogButtons[kFolderOk].left, 170);
    EXPECT_EQ(s->DialogButtons[kFolderChoice].right, 150);
}

TEST(FolderDialog, LeftSeventyPixelsChooseTheFirstGallery) {
    EXPECT_EQ(FolderChoiceAt(10), 0);
    // The pixel at 80 still belongs to the first half; the second begins at 81.
    EXPECT_EQ(FolderChoiceAt(80), 0);
    EXPECT_EQ(FolderChoiceAt(81), 1);
    EXPECT_EQ(FolderChoiceAt(149), 1);
}

TEST(FolderDialog, ChoiceLookByGalleryAndFocus) {
    EXPECT_EQ(FolderChoiceLook(0x80, true), 1166);
    EXPECT_EQ(FolderChoiceLook(0x80, false), 1167);
    EXPECT_EQ(FolderChoiceLook(0x81, true), 1168);
    // 0x01 selects the second gallery just as 0x81 does, so the 0x80 bit does not decide the look
    // here.
    EXPECT_EQ(FolderChoiceLook(0x01, false), 1169);
}

TEST(PortDialog, ThreeControlsCycleForTab) {
    auto s = NewState();
    SetUpPortButtons(s.get());
    EXPECT_EQ(s->DialogFocus, kPortOk);
    EXPECT_EQ(NextTabStopIn(s->DialogButtons, 0, s->DialogFirst, s->DialogLast, false), 1);
    // Tab wraps at both ends: forwards from 2 to 0, and backwards from 0 to 2.
    EXPECT_EQ(NextTabStopIn(s->DialogButtons, 2, s->DialogFirst, s->DialogLast, false), 0);
    EXPECT_EQ(NextTabStopIn(s->DialogButtons, 0, s->DialogFirst, s->DialogLast, true), 2);
}

}  // namespace
