// The picture source, folder and port dialogs: the parts that need no window.
#include "dialogs.h"

#include <cstring>

#include "../gallery/gallery.h"

namespace {

constexpr int kSourceRows = 0;   // DIRSELDLG's rows in the dialog button table
constexpr int kFolderRows = 4;   // FOLDERDLG's rows

// Runs over the whole table, so entries from count upwards are switched off as well.
void EnableOnly(DialogState* state, int count) {
    for (int i = 0; i < kDialogButtonCount; ++i) state->DialogButtons[i].enabled = i < count ? 1 : 0;
}

}  // namespace

void SetUpPictureSourceButtons(DialogState* state) {
    // The open dialogs use the same table, so clearing it removes looks and rectangles that
    // another dialog left behind.
    std::memset(state->DialogButtons, 0, sizeof state->DialogButtons);
    CopyButtonDefinitions(&DialogButtonDefinitions[kSourceRows], 4, state->DialogButtons);
    EnableOnly(state, 4);
    // Must follow EnableOnly, which has just enabled all four.
    state->DialogButtons[kPictureSourcePrevious].enabled = 0;
    state->DialogFocus = kPictureSourceOk;
    state->DialogFirst = 0;
    state->DialogLast = 3;
}

void SetUpFolderButtons(DialogState* state) {
    std::memset(state->DialogButtons, 0, sizeof state->DialogButtons);
    CopyButtonDefinitions(&DialogButtonDefinitions[kFolderRows], 3, state->DialogButtons);
    EnableOnly(state, 3);
    state->DialogFocus = kFolderChoice;
    state->DialogFirst = 0;
    state->DialogLast = 2;
}

void SetUpPortButtons(DialogState* state) {
    std::memset(state->DialogButtons, 0, sizeof state->DialogButtons);
    // No definitions are copied, so the rectangles and looks stay zero and only the enabled flags
    // are set.
    EnableOnly(state, 3);
    state->DialogFocus = kPortOk;
    state->DialogFirst = 0;
    state->DialogLast = 2;
}

void StepPictureSourceBack(DialogState* state, int16_t* index) {
    *index = static_cast<int16_t>(*index - 1);
    // From index 2 the step gives 1 and previous stays usable. From 1 it gives 0, so previous is
    // disabled and the focus moves to next, off the disabled button.
    if (*index > 0) {
        state->DialogButtons[kPictureSourcePrevious].enabled = 1;
        state->DialogFocus = kPictureSourcePrevious;
    } else {
        *index = 0;
        state->DialogButtons[kPictureSourcePrevious].enabled = 0;
        state->DialogFocus = kPictureSourceNext;
    }
    state->DialogButtons[kPictureSourceNext].enabled = 1;
}

void StepPictureSourceForward(DialogState* state, int16_t* index) {
    // With no sources last is 0, so the index cannot go negative. With 3 sources last is 2: a step
    // from 1 reaches 2, which disables next and moves the focus to previous.
    const int16_t last = static_cast<int16_t>(state->SourceCount > 0 ? state->SourceCount - 1 : 0);
    *index = static_cast<int16_t>(*index + 1);
    if (*index < last) {
        state->DialogButtons[kPictureSourceNext].enabled = 1;
        state->DialogFocus = kPictureSourceNext;
    } else {
        *index = last;
        state->DialogButtons[kPictureSourceNext].enabled = 0;
        state->DialogFocus = kPictureSourcePrevious;
    }
    state->DialogButtons[kPictureSourcePrevious].enabled = 1;
}

void PictureSourceCounterText(char* text, int16_t index, int16_t count) {
    char five[6];
    FormatNumber5(five, index + 1);
    // Index 4 is shown as number 5, its digits 0 and 5 giving a space and "5/"; index 11 gives
    // "12/".
    text[0] = five[3] == '0' ? ' ' : five[3];
    text[1] = five[4];
    text[2] = '/';
    FormatNumber(text + 3, count);
}

uint16_t FolderChoiceLook(uint8_t sourceFlags, bool focused) {
    // Bit 0 picks the pair and the focus picks within it: flags 1 with the focus gives 1168, flags
    // 0 without it gives 1167.
    const bool second = (sourceFlags & 1) != 0;
    if (!second) return focused ? 1166 : 1167;
    return focused ? 1168 : 1169;
}
