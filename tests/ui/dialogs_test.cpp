// The source and folder dialogs' rules: button set-ups, stepping through the sources, the
// counter text and the folder choice's halves and looks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs.h"

namespace {

// Checks how the dialog functions change a DialogState's button table, focus and first-to-last tab
// range, along with the plain functions that turn positions and indexes into text, choices and
// image numbers. Tests that need a state create their own, so no button or focus carries over
// between them. The set-up function has to run before any stepping or tabbing, because it fills
// the buttons and range that those calls work on. The current source index is held by the caller
// and passed by pointer, while the source count is read from the state.
std::unique_ptr<DialogState> NewState() { return std::make_unique<DialogState>(); }

bool Enabled(const DialogState& s, int i) { return s.DialogButtons[i].enabled != 0; }

TEST(PictureSourceDialog, SetUpEnablesAllButPreviousWithFocusOnOk) {
    auto s = NewState();
    // Slot 7 lies outside this dialog's range of 0 to 3. Switching it on first shows that set-up
    // also turns off buttons left enabled by another dialog.
    s->DialogButtons[7].enabled = 1;
    SetUpPictureSourceButtons(s.get());
    EXPECT_TRUE(Enabled(*s, kPictureSourceOk));
    EXPECT_TRUE(Enabled(*s, kPictureSourceCancel));
    EXPECT_FALSE(Enabled(*s, kPictureSourcePrevious));
    EXPECT_TRUE(Enabled(*s, kPictureSourceNext));
    EXPECT_FALSE(Enabled(*s, 7));
    EXPECT_EQ(s->DialogFocus, kPictureSourceOk);
    EXPECT_EQ(s->DialogFirst, 0);
    EXPECT_EQ(s->DialogLast, 3);
    EXPECT_EQ(s->DialogButtons[kPictureSourceNext].left, 280);
    EXPECT_EQ(s->DialogButtons[kPictureSourceNext].disabled, 1415u);
}

TEST(PictureSourceDialog, WithTwoSourcesOneNextDisablesNextAndFocusesPrevious) {
    auto s = NewState();
    s->SourceCount = 2;
    SetUpPictureSourceButtons(s.get());
    int16_t index = 0;
    StepPictureSourceForward(s.get(), &index);
    EXPECT_EQ(index, 1);
    // Index 1 is the last of two sources, so Next goes off and the focus moves to Previous instead
    // of resting on a disabled button.
    EXPECT_FALSE(Enabled(*s, kPictureSourceNext));
    EXPECT_TRUE(Enabled(*s, kPictureSourcePrevious));
    EXPECT_EQ(s->DialogFocus, kPictureSourcePrevious);
}

TEST(PictureSourceDialog, SteppingThroughThreeSourcesAndBack) {
    auto s = NewState();
    s->SourceCount = 3;
    SetUpPictureSourceButtons(s.get());
    int16_t index = 0;
    StepPictureSourceForward(s.get(), &index);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(Enabled(*s, kPictureSourceNext));
    EXPECT_TRUE(Enabled(*s, kPictureSourcePrevious));
    EXPECT_EQ(s->DialogFocus, kPictureSourceNext);
    StepPictureSourceForward(s.get(), &index);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(Enabled(*s, kPictureSourceNext));
    EXPECT_EQ(s->DialogFocus, kPictureSourcePrevious);
    StepPictureSourceBack(s.get(), &index);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(Enabled(*s, kPictureSourcePrevious));
    EXPECT_TRUE(Enabled(*s, kPictureSourceNext));
    // Both arrows are enabled at index 1, as they were on the way forward, but the focus now stays
    // on Previous: in the middle of the list it follows the direction of the last step.
    EXPECT_EQ(s->DialogFocus, kPictureSourcePrevious);
    StepPictureSourceBack(s.get(), &index);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Enabled(*s, kPictureSourcePrevious));
    EXPECT_EQ(s->DialogFocus, kPictureSourceNext);
}

TEST(PictureSourceDialog, SteppingStaysInsideTheList) {
    auto s = NewState();
    s->SourceCount = 3;
    SetUpPictureSourceButtons(s.get());
    // The index is set by hand and Next is still enabled from set-up, so the limit must come from
    // the step function and not from the button.
    int16_t index = 2;
    StepPictureSourceForward(s.get(), &index);
    EXPECT_EQ(index, 2);
    index = 0;
    StepPictureSourceBack(s.get(), &index);
    EXPECT_EQ(index, 0);
}

TEST(PictureSourceDialog, CounterShowsIndexPlusOneOverCount) {
    struct Case {
        int16_t index, count;
        const char* text;
    };
    // The index is shown plus one and padded to two columns: 0 of 3 gives " 1/3", 9 of 12 gives
    // "10/12".
    const Case cases[] = {{0, 3, " 1/3"}, {1, 3, " 2/3"}, {9, 12, "10/12"}, {35, 36, "36/36"}, {0, 2, " 1/2"}};
    for (const Case& c : cases) {
        char text[12] = {};
        PictureSourceCounterText(text, c.index, c.count);
        EXPECT_EQ(std::string(text), c.text);
    }
}

TEST(PictureSourceDialog, PictureBoxBounds) {
    // All four edges belong to the box: 230 to 290 for the first argument, 10 to 55 for the
    // second.
    EXPECT_TRUE(InPictureSourceBox(230, 10));
    EXPECT_TRUE(InPictureSourceBox(290, 55));
    EXPECT_FALSE(InPictureSourceBox(229, 20));
    EXPECT_FALSE(InPictureSourceBox(291, 20));
    EXPECT_FALSE(InPictureSourceBox(250, 9));
    EXPECT_FALSE(InPictureSourceBox(250, 56));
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
    // 80 is the last position of the first half; 81 already picks the other gallery.
    EXPECT_EQ(FolderChoiceAt(80), 0);
    EXPECT_EQ(FolderChoiceAt(81), 1);
    EXPECT_EQ(FolderChoiceAt(149), 1);
}

TEST(FolderDialog, ChoiceLookByGalleryAndFocus) {
    // The results fit 1166, plus 2 when the gallery's low bit is set, plus 1 without focus: 0x01
    // unfocused gives 1166 + 2 + 1 = 1169. The 0x80 bit makes no difference here.
    EXPECT_EQ(FolderChoiceLook(0x80, true), 1166);
    EXPECT_EQ(FolderChoiceLook(0x80, false), 1167);
    EXPECT_EQ(FolderChoiceLook(0x81, true), 1168);
    EXPECT_EQ(FolderChoiceLook(0x01, false), 1169);
}

TEST(PortDialog, ThreeControlsCycleForTab) {
    auto s = NewState();
    SetUpPortButtons(s.get());
    EXPECT_EQ(s->DialogFocus, kPortOk);
    EXPECT_EQ(NextTabStopIn(s->DialogButtons, 0, s->DialogFirst, s->DialogLast, false), 1);
    // Tabbing wraps at both ends of the range: forward from 2 to 0, and, with the last argument
    // true, backward from 0 to 2.
    EXPECT_EQ(NextTabStopIn(s->DialogButtons, 2, s->DialogFirst, s->DialogLast, false), 0);
    EXPECT_EQ(NextTabStopIn(s->DialogButtons, 0, s->DialogFirst, s->DialogLast, true), 2);
}

}  // namespace
