// The main buttons' rules: enabling from the gallery and the selection, the Mark button's look,
// the Tab cycles both ways, and the sound-memo list that follows the current picture.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../ui/sound.h"
#include "view_fixture.h"

namespace {

using viewtest::MakeGallery;

// The enabled managed buttons, as a string of their indexes.
std::string Enabled(const DialogState& state) {
    // Each index is followed by a space, the last one too, so an expected string such as "0 1 3 4
    // " ends in a space, and an empty string means that no managed button is enabled.
    std::string text;
    for (int16_t b = 0; b < kMainButtonCount; ++b)
        if (IsManagedButton(b) && state.MainButtons[b].enabled) text += std::to_string(b) + " ";
    return text;
}

TEST(ButtonRules, ManagedButtonsAreTheThirteenOfTheGallery) {
    // Buttons 2, 11 and those from 15 up fall outside the rules; the next test checks that these
    // stay enabled even when the managed ones are all off.
    std::string managed;
    for (int16_t b = 0; b < kMainButtonCount; ++b)
        if (IsManagedButton(b)) managed += std::to_string(b) + " ";
    EXPECT_EQ(managed, "0 1 3 4 5 6 7 8 9 10 12 13 14 ");
}

TEST(ButtonRules, EnablingFollowsTheGalleryTheSelectionAndTheSound) {
    // Twelve characters and the terminator fill the 13 bytes exactly, the same slot size that the
    // list of names in the sound memo test uses.
    char sounds[13] = "SND00004.WAV";
    // Position decides buttons 5 to 10. With TopRow 0 and picture 0 current, 5, 6 and 7 are off;
    // with picture 4 current, 7 comes on; with TopRow 1 and picture 9 current, 5, 6 and 7 are on
    // while 8, 9 and 10 are off.
    const struct {
        const char* name;
        int count;
        int16_t topRow;
        int16_t current;
        // A plain function pointer, so the lambdas cannot capture anything; that is why the name
        // buffer is handed in as an argument. Null leaves the gallery as the selection made it.
        void (*change)(DialogState*, char* sounds);
        // The three flags, in order, are set by the cases "blocked", "sound memo playing" and
        // "sound only, companion attached".
        ButtonConditions conditions;
        const char* enabled;
        // Expected to be 1 where no selected picture is left to mark: nothing is selected, or the
        // one selected is marked already. One selected, unmarked picture is enough for 0.
        uint32_t cancelLook;
    } cases[] = {
        {"first page, first row", 10, 0, 0, nullptr, {}, "0 1 3 4 8 9 10 ", 0},
        {"last page, last row", 10, 1, 9, nullptr, {}, "0 1 3 4 5 6 7 ", 0},
        {"one picture", 1, 0, 0, nullptr, {}, "0 1 3 4 ", 0},
        {"blocked", 10, 0, 4, nullptr, {true, false, false}, "", 0},
        {"no current picture", 10, 0, 4, [](DialogState* s, char*) { s->CurrentPicture = -1; }, {}, "", 0},
        {"nothing selected", 10, 0, 4, [](DialogState* s, char*) { s->Pictures[4].selected = 0; }, {}, "7 8 9 10 ",
         1},
        {"current marked", 10, 0, 4, [](DialogState* s, char*) { s->Pictures[4].markedForDeletion = 1; }, {},
         "1 4 7 8 9 10 ", 1},
        {"current not selected, another is",
         10,
         0,
         4,
         [](DialogState* s, char*) {
             s->Pictures[4].selected = 0;
             s->Pictures[5].selected = 1;
             // The span has to reach past picture 5, otherwise the selected picture would lie
             // outside it and the case would equal "nothing selected".
             s->SelEnd = 6;
         },
         {},
         "0 1 4 7 8 9 10 ",
         0},
        {"with a sound memo", 10, 0, 4,
         [](DialogState* s, char* n) {
             s->Pictures[4].soundNames = n;
             s->Pictures[4].soundCount = 1;
         },
         {}, "0 1 3 4 7 8 9 10 12 14 ", 0},
        {"sound memo playing", 10, 0, 4,
         [](DialogState* s, char* n) {
             s->Pictures[4].soundNames = n;
             // Playing swaps 14 for 13 and leaves 12 on; the other buttons are the same as for the
             // memo at rest.
             s->Pictures[4].soundCount = 1;
         },
         {false, true, false}, "0 1 3 4 7 8 9 10 12 13 ", 0},
        {"sound only, alone", 10, 0, 4,
         [](DialogState* s, char* n) {
             s->Pictures[4].soundNames = n;
             s->Pictures[4].soundCount = 1;
             // An empty picture name makes the record sound only, which takes buttons 0 and 3
             // away. The next two cases give back 0, through a companion or a wider span, but not
             // 3.
             s->Pictures[4].pictureName[0] = '\0';
         },
         {}, "1 4 7 8 9 10 12 14 ", 0},
        {"sound only, companion attached", 10, 0, 4,
         [](DialogState* s, char* n) {
             s->Pictures[4].soundNames = n;
             s->Pictures[4].soundCount = 1;
             s->Pictures[4].pictureName[0] = '\0';
         },
         {false, false, true}, "0 1 4 7 8 9 10 12 14 ", 0},
        {"sound only in a wider span", 10, 0, 4,
         [](DialogState* s, char* n) {
             s->Pictures[4].soundNames = n;
             s->Pictures[4].soundCount = 1;
             s->Pictures[4].pictureName[0] = '\0';
             s->SelEnd = 7;
         },
         {}, "0 1 4 7 8 9 10 12 14 ", 0},
        {"second card gallery", 10, 0, 4, [](DialogState* s, char*) { s->SourceFlags = 0x81; }, {}, "0 3 7 8 9 10 ",
         0},
        {"the installed samples", 10, 0, 4, [](DialogState* s, char*) { s->GalleryFixed = 1; }, {}, "0 3 7 8 9 10 ",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = MakeGallery(c.count);
        state->TopRow = c.topRow;
        SelectPictureIn(state.get(), 0, 0, c.current);
        // Runs after the selection, whose fields it overwrites, and before the rules, which read
        // them. In another order the selection could undo the change or the rules would miss it.
        if (c.change != nullptr) c.change(state.get(), sounds);
        ApplyButtonRules(state.get(), c.conditions);
        EXPECT_EQ(Enabled(*state), c.enabled);
        // The two cases that enable nothing, blocked and no current picture, make no statement
        // about the look, so it is not compared for them.
        if (!c.conditions.blocked && state->CurrentPicture != -1) {
            EXPECT_EQ(state->MarkCancelLook, c.cancelLook);
        }
        for (int16_t b : {kButtonExit, kButtonHelp, kButtonAbout, kButtonCameraInfo, kButtonCamera, kButtonPC})
            EXPECT_EQ(state->MainButtons[b].enabled, 1u) << "button " << b << " stays enabled";
        // The names live in this test's own array, so the record lets go of them before the
        // gallery is torn down at the end of the round.
        state->Pictures[4].soundNames = nullptr;
    }
}

TEST(ButtonRules, TheMarkButtonTakesItsCancelLookAndBackItsEraseLook) {
    auto state = MakeGallery(10);
    SelectPictureIn(state.get(), 0, 0, 2);
    state->Pictures[2].markedForDeletion = 1;
    ApplyButtonRules(state.get(), ButtonConditions{});
    // A reference into the state, so the checks after the second call see what that call wrote.
    // The disabled bitmap, 1217, is shared by both looks; the other three change.
    const SkinButton& mark = state->MainButtons[kButtonMark];
    EXPECT_EQ(state->MarkCancelLook, 1u);
    EXPECT_EQ(mark.normal, 1281u);
    EXPECT_EQ(mark.pressed, 1280u);
    EXPECT_EQ(mark.focused, 1282u);
    EXPECT_EQ(mark.disabled, 1217u);
    EXPECT_TRUE(mark.enabled) << "a marked selection can be unmarked";
    EXPECT_FALSE(state->MainButtons[kButtonAcquire].enabled);

    state->Pictures[2].markedForDeletion = 0;
    ApplyButtonRules(state.get(), ButtonConditions{});
    EXPECT_EQ(state->MarkCancelLook, 0u);
    EXPECT_EQ(mark.normal, 1216u);
    EXPECT_EQ(mark.pressed, 1215u);
    EXPECT_EQ(mark.focused, 1218u);
    EXPECT_EQ(mark.disabled, 1217u);
}

// The buttons Tab visits from `start`, `steps` times.
std::vector<int16_t> Walk(DialogState* state, int16_t start, int steps, bool backwards) {
    // NextTabStopOf takes the state as const and starts from FocusedButton, so each stop is
    // written back before the next is asked for. The start itself is not in the result, and the
    // focus stays on the last stop.
    std::vector<int16_t> seen;
    state->FocusedButton = start;
    for (int i = 0; i < steps; ++i) {
        state->FocusedButton = NextTabStopOf(*state, backwards);
        seen.push_back(state->FocusedButton);
    }
    return seen;
}

TEST(TabOrder, WithoutPicturesTabSkipsTheGalleryAndTheDisabledButtons) {
    auto state = MakeGallery(0);
    EXPECT_EQ(Walk(state.get(), kButtonExit, 5, false), (std::vector<int16_t>{11, 15, 16, 17, 2}));
    // Buttons 17 and 18 share one tab stop, and SourcePairFocus says which of them takes it: 17
    // for 0 and 18 for 1, in both directions.
    state->SourcePairFocus = 1;
    EXPECT_EQ(Walk(state.get(), kButtonExit, 5, false), (std::vector<int16_t>{11, 15, 16, 18, 2}));
    EXPECT_EQ(Walk(state.get(), kButtonExit, 5, true), (std::vector<int16_t>{18, 16, 15, 11, 2}));
}

TEST(TabOrder, TheFullCycleBothWays) {
    auto state = MakeGallery(10);
    // With all buttons on, the order alone is tested. The cycle has 19 stops, 0 to 16, the gallery
    // as 19 and one of the source pair, so the twentieth step repeats the first.
    for (int16_t b = 0; b < kMainButtonCount; ++b) state->MainButtons[b].enabled = 1;
    const std::vector<int16_t> forward{0, 1, 2, 19, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0};
    EXPECT_EQ(Walk(state.get(), kButtonCamera, 20, false), forward);
    const std::vector<int16_t> backward{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 19, 2, 1, 0, 17, 16};
    EXPECT_EQ(Walk(state.get(), kButtonCamera, 20, true), backward);
}

TEST(TabOrder, TheGalleryAndTheEnabledButtonsOfALoadedGallery) {
    auto state = MakeGallery(10);  // current picture 3 on the last page
    EXPECT_EQ(Walk(state.get(), kFocusGallery, 8, false), (std::vector<int16_t>{3, 4, 5, 6, 7, 8, 11, 15}));
    // On the last page 9 and 10 are off, and without a sound memo so are 12 to 14, so going back
    // from Help the first stop is 8.
    EXPECT_EQ(Walk(state.get(), kButtonHelp, 7, true), (std::vector<int16_t>{8, 7, 6, 5, 4, 3, 19}));
    EXPECT_EQ(Walk(state.get(), kFocusGallery, 3, true), (std::vector<int16_t>{2, 1, 0}));
}

TEST(TabOrder, CameraInfoGoesToTheRememberedSourceButton) {
    auto state = MakeGallery(0);
    state->SourcePairFocus = 1;
    state->FocusedButton = kButtonCameraInfo;
    EXPECT_EQ(NextTabStopOf(*state, false), kButtonPC);
    state->SourcePairFocus = 0;
    EXPECT_EQ(NextTabStopOf(*state, false), kButtonCamera);
    state->FocusedButton = kButtonPC;  // focused last by the mouse
    EXPECT_EQ(NextTabStopOf(*state, false), kButtonExit) << "Acquire and Erase All are disabled";
    EXPECT_EQ(NextTabStopOf(*state, true), kButtonCameraInfo);
}

// File sizes the sound list reads, by path.
std::map<std::string, uint32_t> soundSizes;
// SizeOf and Unload have no context argument, so what they record is kept at namespace scope and
// has to be reset before a test counts on it.
std::vector<std::string> sizesAsked;
int unloads = 0;

// An unlisted path gives 0, which stands for a file that cannot be opened; the request is recorded
// all the same.
uint32_t SizeOf(const char* path) {
    sizesAsked.push_back(path);
    auto found = soundSizes.find(path);
    return found == soundSizes.end() ? 0 : found->second;
}
void Unload() {
    ++unloads;
    ReleaseSoundMemoList(&SoundMemo);
}

TEST(SoundMemoList, FollowsTheCurrentPictureAndAddsUpItsFiles) {
    auto state = MakeGallery(10);
    // Three slots of 13 bytes, starting at 0, 13 and 26. The copies bring 12 characters each, and
    // the zeroed array supplies the terminators.
    char names[3 * 13] = {};
    std::memcpy(names, "SND00005.WAV", 12);
    std::memcpy(names + 13, "SND00005.WA1", 12);
    std::memcpy(names + 26, "GONE0005.WAV", 12);
    PictureRecord& picture = state->Pictures[5];
    std::strcpy(picture.folder, "C:\\RI97\\CTG_0000\\");
    picture.soundNames = names;
    picture.soundCount = 3;
    // The folder ends in a backslash, so folder and name simply join into these keys. GONE0005.WAV
    // is left out on purpose: the total is 30000 + 26000 + 0 = 56000.
    soundSizes = {{"C:\\RI97\\CTG_0000\\SND00005.WAV", 30000}, {"C:\\RI97\\CTG_0000\\SND00005.WA1", 26000}};
    sizesAsked.clear();
    unloads = 0;
    // SoundMemo is shared, so the test starts from a released list whatever was in it before.
    ReleaseSoundMemoList(&SoundMemo);

    SelectPictureIn(state.get(), 0, 0, 4);
    EXPECT_FALSE(KeepSoundMemoInStep(*state, &SoundMemo, Unload, SizeOf));
    EXPECT_EQ(SoundMemo.owner, -1);
    EXPECT_TRUE(sizesAsked.empty());

    SelectPictureIn(state.get(), 0, 0, 5);
    // A leftover position, to prove that loading a new list rewinds to 0.
    SoundMemo.position = 77;
    EXPECT_TRUE(KeepSoundMemoInStep(*state, &SoundMemo, Unload, SizeOf));
    EXPECT_EQ(SoundMemo.owner, 5);
    EXPECT_EQ(SoundMemo.fileCount, 3);
    EXPECT_STREQ(SoundMemo.folder, "C:\\RI97\\CTG_0000\\");
    EXPECT_STREQ(SoundMemo.names[1], "SND00005.WA1");
    EXPECT_EQ(SoundMemo.dataLength, 56000u) << "a file that cannot be opened adds nothing";
    EXPECT_EQ(SoundMemo.position, 0u);
    EXPECT_EQ(sizesAsked.size(), 3u);

    // Staying on the picture keeps the list; the sizes are not read again.
    SoundMemo.position = 11000;
    EXPECT_TRUE(KeepSoundMemoInStep(*state, &SoundMemo, Unload, SizeOf));
    EXPECT_EQ(sizesAsked.size(), 3u);
    EXPECT_EQ(SoundMemo.position, 11000u);
    EXPECT_EQ(unloads, 0);

    // Moving away unloads it.
    SelectPictureIn(state.get(), 0, 0, 6);
    // The list still belongs to picture 5, so it is unloaded once through the callback; the first
    // load found no owner and did not call it.
    EXPECT_FALSE(KeepSoundMemoInStep(*state, &SoundMemo, Unload, SizeOf));
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(SoundMemo.owner, -1);
    EXPECT_EQ(SoundMemo.names, nullptr);
    picture.soundNames = nullptr;
}

}  // namespace
