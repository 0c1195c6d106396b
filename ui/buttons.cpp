// Enabling rules of the main buttons and the Tab order.
#include "buttons.h"

#include <initializer_list>

namespace {

// Works out from the dialog state which main buttons can be pressed and where Tab goes next;
// nothing is drawn here. ApplyButtonRules rewrites the enabled flags of the buttons in this table
// and the Mark button's bitmaps. NextTabStopOf reads those flags to skip disabled buttons, so the
// rules must run after a change of selection or scroll position for the Tab order to match it.
// Buttons outside the table keep the flag they have.
constexpr int16_t kManagedButtons[] = {
    kButtonAcquire,  kButtonEraseAll, kButtonRotate, kButtonMark, kButtonTop,       kButtonPageUp,   kButtonLineUp,
    kButtonLineDown, kButtonPageDown, kButtonBottom, kButtonPlay, kButtonStopSound, kButtonSaveSound};

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

void Disable(DialogState* state, std::initializer_list<int16_t> buttons) {
    for (int16_t b : buttons) state->MainButtons[b].enabled = 0;
}

// The Mark button's looks: Cancel while nothing in the span is selected and unmarked, else Erase.
void SetMarkLook(DialogState* state, bool cancel) {
    SkinButton& mark = state->MainButtons[kButtonMark];
    // The Erase bitmaps come from the definitions table because the button's own fields may
    // already hold the Cancel ones.
    const ButtonDefinition& erase = MainButtonDefinitions[kButtonMark];
    state->MarkCancelLook = cancel ? 1 : 0;
    mark.normal = cancel ? kMarkCancelNormal : erase.normal;
    mark.pressed = cancel ? kMarkCancelPressed : erase.pressed;
    mark.focused = cancel ? kMarkCancelFocused : erase.focused;
    mark.disabled = erase.disabled;
}

}  // namespace

bool IsManagedButton(int16_t index) {
    for (int16_t b : kManagedButtons)
        if (b == index) return true;
    return false;
}

// Switches the managed buttons on, after which each rule only takes some away, so no rule can undo
// another. When blocked or without a valid current picture, it switches them off and returns
// early, leaving the Mark look as it was.
void ApplyButtonRules(DialogState* state, const ButtonConditions& conditions) {
    const int count = Min(state->PictureCount, kMaxPictures);
    const int current = state->CurrentPicture;
    if (conditions.blocked || current < 0 || current >= count) {
        for (int16_t b : kManagedButtons) state->MainButtons[b].enabled = 0;
        return;
    }
    for (int16_t b : kManagedButtons) state->MainButtons[b].enabled = 1;
    if (state->TopRow == 0) Disable(state, {kButtonTop, kButtonPageUp});
    if (current / 3 == 0) Disable(state, {kButtonLineUp});
    // Rows hold three pictures. With 8 pictures the last row is (8 - 1) / 3 = 2, so Line Down goes
    // off at picture 6 (6 / 3 = 2) but stays on at picture 5 (5 / 3 = 1).
    if ((count - 1) / 3 == current / 3) Disable(state, {kButtonLineDown});
    if (state->TopRow == state->LastTopRow) Disable(state, {kButtonPageDown, kButtonBottom});

    const int first = Max(0, state->SelFirst);
    const int end = Min(state->SelEnd, count);
    int selected = 0;
    bool keepable = false;  // a picture of the span both selected and not marked
    for (int i = first; i < end; ++i) {
        if (!state->Pictures[i].selected) continue;
        ++selected;
        if (!state->Pictures[i].markedForDeletion) keepable = true;
    }
    if (selected == 0) {
        Disable(state, {kButtonAcquire, kButtonEraseAll, kButtonRotate, kButtonMark, kButtonPlay, kButtonStopSound,
                        kButtonSaveSound});
    } else {
        const PictureRecord& picture = state->Pictures[current];
        if (picture.markedForDeletion || !picture.selected) {
            Disable(state, {kButtonRotate, kButtonPlay, kButtonSaveSound});
        } else if (picture.soundCount > 0) {
            // An entry with sounds but no picture name cannot be rotated. If the span is one entry
            // long (SelFirst 4, SelEnd 5) and no companion is attached, Acquire goes off too.
            if (picture.pictureName[0] == '\0') {
                Disable(state, {kButtonRotate});
                if (!conditions.companionAttached && state->SelEnd - state->SelFirst == 1)
                    Disable(state, {kButtonAcquire});
            }
        } else {
            Disable(state, {kButtonPlay, kButtonSaveSound});
        }
        if (!conditions.soundPlaying) Disable(state, {kButtonStopSound});
        else Disable(state, {kButtonSaveSound});
        if ((state->SourceFlags & kSourceFlagsSecond) || state->GalleryFixed)
            Disable(state, {kButtonMark, kButtonEraseAll});
    }
    SetMarkLook(state, !keepable);
    if (!keepable) Disable(state, {kButtonAcquire});
}

int16_t NextTabStopOf(const DialogState& state, bool backwards) {
    int b = state.FocusedButton;
    if (b < 0 || b > kFocusGallery) b = kButtonAbout;
    const bool picture = state.CurrentPicture != -1;
    // The camera and PC buttons share one Tab stop; SourcePairFocus picks which of them receives
    // it.
    const int sourceButton = state.SourcePairFocus ? kButtonPC : kButtonCamera;
    auto enabled = [&](int i) { return state.MainButtons[i].enabled != 0; };
    // Exit, Help, About, Camera Info and the source buttons are always enabled, so the walks end;
    // the bound only guards against a table where they are not.
    constexpr int kMaxSteps = 2 * kMainButtonCount + 2;
    if (!backwards) {
        if (b == kButtonExit && picture) return kFocusGallery;
        if (b == kButtonCameraInfo) return static_cast<int16_t>(sourceButton);
        for (int step = 0; step < kMaxSteps; ++step) {
            // Leaving the gallery starts the walk at Rotate itself, which is still skipped if
            // disabled.
            if (b == kFocusGallery) b = kButtonRotate;
            else if (b == kButtonCamera || b == kButtonPC) b = kButtonAcquire;
            else b = b + 1;
            if (enabled(b)) return static_cast<int16_t>(b);
        }
        return state.FocusedButton;
    }
    if (b == kFocusGallery) return kButtonExit;
    if (b == kButtonCamera || b == kButtonPC) return kButtonCameraInfo;
    for (int step = 0; step < kMaxSteps; ++step) {
        b = b - 1;
        if (b < 0) b = sourceButton;
        // The gallery lies between Exit and Rotate in the Tab order, so a backward walk that
        // arrives at Exit stops in the gallery first.
        if (b == kButtonExit && picture) return kFocusGallery;
        if (enabled(b)) return static_cast<int16_t>(b);
    }
    return state.FocusedButton;
}
