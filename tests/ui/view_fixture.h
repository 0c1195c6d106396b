// A dialog state with a gallery of plain pictures, as the window holds it after a load, and the
// navigation key applied the way the window applies it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../../ui/buttons.h"
#include "gallery_view.h"

namespace viewtest {

struct FreeState {
    void operator()(DialogState* state) const { std::free(state); }
};
using StatePtr = std::unique_ptr<DialogState, FreeState>;

// A gallery of `count` pictures opened on its last page, with the buttons' rules applied.
inline StatePtr MakeGallery(int count) {
    StatePtr state(static_cast<DialogState*>(std::calloc(1, sizeof(DialogState))));
    CopyButtonDefinitions(MainButtonDefinitions, kMainButtonCount, state->MainButtons);
    for (int16_t b : {kButtonExit, kButtonHelp, kButtonAbout, kButtonCameraInfo, kButtonCamera, kButtonPC})
        state->MainButtons[b].enabled = 1;
    state->PictureCount = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        std::snprintf(state->Pictures[i].pictureName, kPictureNameSize, "AUT%05d.JPG", (i + 1) % 100000);
        std::snprintf(state->Pictures[i].thumbnailName, kPictureNameSize, "THM%05d.JPG", (i + 1) % 100000);
    }
    state->CurrentPicture = -1;
    state->FocusedButton = kButtonAbout;
    if (count > 0) {
        const int last = (count - 1) / 3 - 2;
        state->TopRow = state->LastTopRow = static_cast<int16_t>(last > 0 ? last : 0);
        state->SelFirst = state->SelAnchor = state->CurrentPicture = static_cast<int16_t>(state->TopRow * 3);
        state->SelEnd = static_cast<int16_t>(state->SelFirst + 1);
        state->Pictures[state->SelFirst].selected = 1;
        state->FocusedButton = kFocusGallery;
    }
    ApplyButtonRules(state.get(), ButtonConditions{});
    return state;
}

// The window's handling of a navigation key, with `modifiers` held.
inline KeyOutcome Press(DialogState* state, int key, uint32_t modifiers = 0) {
    const KeyPlan plan = PlanNavigationKey(*state, key);
    switch (plan.outcome) {
        case KeyOutcome::Move: {
            state->FocusedButton = kFocusGallery;
            SelectPictureIn(state, modifiers, 0, plan.move.index);
            const ScrollStep step = ScrollAfterMove(*state, plan.move.scroll);
            if (step.scroll) state->TopRow = ScrolledTopRow(*state, step.row);
            break;
        }
        case KeyOutcome::FocusCamera:
            state->SourcePairFocus = 0;
            state->FocusedButton = kButtonCamera;
            break;
        case KeyOutcome::FocusPC:
            state->SourcePairFocus = 1;
            state->FocusedButton = kButtonPC;
            break;
        default: break;
    }
    ApplyButtonRules(state, ButtonConditions{});
    return plan.outcome;
}

inline int SelectedCount(const DialogState& state) {
    int n = 0;
    for (int i = 0; i < state.PictureCount; ++i) n += state.Pictures[i].selected ? 1 : 0;
    return n;
}

}  // namespace viewtest
