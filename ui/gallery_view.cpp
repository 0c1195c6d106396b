// The gallery view's rules: geometry, hit tests, selection, scrolling and the key moves.
#include "gallery_view.h"

#include <cstdio>
#include <cstring>

namespace {

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a > b ? a : b; }

// The span SelFirst..SelEnd - 1 cut to the loaded records.
void SpanBounds(const DialogState& state, int* first, int* end) {
    *first = Max(0, state.SelFirst);
    *end = Min(state.SelEnd, Min(state.PictureCount, kMaxPictures));
}

// Pictures outside the span are left alone, and an empty span (first not below end) changes
// nothing.
void SetSpanSelected(DialogState* state, int32_t selected) {
    int first, end;
    SpanBounds(*state, &first, &end);
    for (int i = first; i < end; ++i) state->Pictures[i].selected = selected;
}

}  // namespace

// Cells count row by row: k = 5 is column 2 of row 1, so its corner is 164 + 236 = 400, 42 + 116 =
// 158.
CellPoint CellCorner(int k) {
    return CellPoint{kGridLeft + kCellWidth * (k % kGridColumns), kGridTop + kCellHeight * (k / kGridColumns)};
}

// With TopRow 2 the page starts at picture 6, so picture 10 is cell 4, while pictures 5 and 15
// give -1.
int VisibleCell(const DialogState& state, int index) {
    const int k = index - state.TopRow * kGridColumns;
    return k >= 0 && k < kVisibleCells ? k : -1;
}

int16_t HitTestCellIn(const DialogState& state, int x, int y) {
    const int first = state.TopRow * kGridColumns;
    // The last page may be short: 10 pictures with TopRow 1 leave 7 cells to test. An empty
    // gallery leaves none, and the result is -1.
    const int cells = Min(state.PictureCount - first, kVisibleCells);
    for (int k = 0; k < cells; ++k) {
        const CellPoint c = CellCorner(k);
        if (c.x <= x && x <= c.x + kCellWidth && c.y <= y && y <= c.y + kCellHeight)
            return static_cast<int16_t>(first + k);
    }
    return -1;
}

bool IsPortrait(uint8_t rotation) { return (rotation & 1) != 0; }

CellPoint ThumbnailOffset(uint8_t rotation) { return IsPortrait(rotation) ? CellPoint{29, 15} : CellPoint{19, 25}; }

// Each frame starts 4 pixels left of and above ThumbnailOffset, in landscape 19 - 4 = 15 and 25 -
// 4 = 21, so the two must change together.
FrameCorners CurrentFrameCorners(uint8_t rotation) {
    return IsPortrait(rotation) ? FrameCorners{25, 11, 93, 99} : FrameCorners{15, 21, 103, 89};
}

// Keeps SelFirst..SelEnd - 1 around the selected pictures, so that clearing this span is enough to
// clear the selection. With Ctrl the span may also hold unselected pictures.
void SelectPictureIn(DialogState* state, uint32_t modifierKeys, int toggle, int index) {
    const int count = Min(state->PictureCount, kMaxPictures);
    if (count <= 0) return;
    // Moves may ask for a picture outside the gallery and are cut here: line up from picture 1
    // asks for -2 and gets 0.
    const int16_t i = static_cast<int16_t>(index < 0 ? 0 : index >= count ? count - 1 : index);
    if (modifierKeys & kModifierShift) {
        // The old span has to be cleared before SelFirst and SelEnd change, or its pictures would
        // stay selected.
        if (state->CurrentPicture != -1) SetSpanSelected(state, 0);
        // The anchor stays put, so a further Shift move spans from the same picture. Anchor 6 and
        // picture 2 give SelFirst 2 and SelEnd 7.
        state->SelFirst = static_cast<int16_t>(Min(state->SelAnchor, i));
        state->SelEnd = static_cast<int16_t>(Max(state->SelAnchor, i) + 1);
        state->CurrentPicture = i;
        SetSpanSelected(state, 1);
    } else if (modifierKeys & kModifierCtrl) {
        // The span only grows here: with picture 2 selected, Ctrl on 5 gives 2..5 and leaves 3 and
        // 4 unselected. A toggle of 0 moves the current picture without changing its selection.
        state->SelFirst = static_cast<int16_t>(Min(state->SelFirst, i));
        state->SelEnd = static_cast<int16_t>(Max(state->SelEnd, i + 1));
        state->SelAnchor = state->CurrentPicture = i;
        if (toggle != 0) state->Pictures[i].selected = state->Pictures[i].selected ? 0 : 1;
    } else {
        if (state->CurrentPicture != -1) SetSpanSelected(state, 0);
        state->SelFirst = i;
        state->SelEnd = static_cast<int16_t>(i + 1);
        state->SelAnchor = state->CurrentPicture = i;
        state->Pictures[i].selected = 1;
    }
}

GalleryMove ButtonMove(const DialogState& state, int16_t button) {
    switch (button) {
        case kButtonTop: return {0, MoveScroll::Top};
        // From TopRow 4 this is 12 - 9 = 3, the first picture of row 1. From TopRow 2 it is -3,
        // which the selection cuts to 0.
        case kButtonPageUp: return {state.TopRow * kGridColumns - kVisibleCells, MoveScroll::Up};
        case kButtonLineUp: return {state.CurrentPicture - kGridColumns, MoveScroll::Up};
        case kButtonLineDown: return {state.CurrentPicture + kGridColumns, MoveScroll::Down};
        case kButtonPageDown:
            return {Min(state.TopRow * kGridColumns + kVisibleCells, state.LastTopRow * kGridColumns),
                    MoveScroll::PageDown};
        case kButtonBottom: return {state.LastTopRow * kGridColumns, MoveScroll::Bottom};
        default: return {state.CurrentPicture, MoveScroll::None};
    }
}

// Reads CurrentPicture as the move's target, so the selection must be made first.
ScrollStep ScrollAfterMove(const DialogState& state, MoveScroll scroll) {
    const int r = state.CurrentPicture / kGridColumns;
    const ScrollStep stay{false, state.TopRow};
    switch (scroll) {
        case MoveScroll::Up: return r < state.TopRow ? ScrollStep{true, static_cast<int16_t>(r)} : stay;
        // Puts the target's row at the bottom of the three visible rows: row 5 with TopRow 2
        // scrolls to 3, while row 4 stays.
        case MoveScroll::Down: return r - 2 > state.TopRow ? ScrollStep{true, static_cast<int16_t>(r - 2)} : stay;
        case MoveScroll::PageDown: return r > state.TopRow ? ScrollStep{true, static_cast<int16_t>(r)} : stay;
        case MoveScroll::Top: return state.TopRow != 0 ? ScrollStep{true, 0} : stay;
        case MoveScroll::Bottom: return state.TopRow < state.LastTopRow ? ScrollStep{true, state.LastTopRow} : stay;
        case MoveScroll::None: break;
    }
    return stay;
}

int16_t ScrolledTopRow(const DialogState& state, int row) {
    return static_cast<int16_t>(Max(0, Min(state.LastTopRow, row)));
}

KeyPlan PlanNavigationKey(const DialogState& state, int key) {
    const KeyPlan nothing{KeyOutcome::Nothing, {}};
    const KeyPlan beep{KeyOutcome::Beep, {}};
    const bool noPicture = state.CurrentPicture == -1;
    const bool onSourcePair = state.FocusedButton == kButtonCamera || state.FocusedButton == kButtonPC;
    // Keys share the enabled flags of their buttons, so a key beeps exactly where its button is
    // disabled. The focus tests for Up and Down come before this.
    auto byButton = [&](int16_t button) {
        if (noPicture) return nothing;
        if (!state.MainButtons[button].enabled) return beep;
        return KeyPlan{KeyOutcome::Move, ButtonMove(state, button)};
    };
    switch (key) {
        case kKeyPageUp: return byButton(kButtonPageUp);
        case kKeyPageDown: return byButton(kButtonPageDown);
        case kKeyEnd: return byButton(kButtonBottom);
        case kKeyHome: return byButton(kButtonTop);
        case kKeyLeft:
            // Tested before the picture, so the arrows still switch between Camera and PC in an
            // empty gallery.
            if (onSourcePair) return {KeyOutcome::FocusCamera, {}};
            if (noPicture) return nothing;
            if (state.CurrentPicture == 0) return beep;
            return {KeyOutcome::Move, {state.CurrentPicture - 1, MoveScroll::Up}};
        case kKeyRight:
            if (onSourcePair) return {KeyOutcome::FocusPC, {}};
            if (noPicture) return nothing;
            if (state.CurrentPicture + 1 >= state.PictureCount) return beep;
            return {KeyOutcome::Move, {state.CurrentPicture + 1, MoveScroll::Down}};
        case kKeyUp:
            if (noPicture || onSourcePair) return nothing;
            return byButton(kButtonLineUp);
        case kKeyDown:
            if (noPicture || onSourcePair) return nothing;
            return byButton(kButtonLineDown);
        default: return nothing;
    }
}

void CellDateText(const char* dateTime, char* text, int size) {
    if (size <= 0) return;
    const int length = static_cast<int>(strnlen(dateTime, kDateTimeTextSize));
    // A text of 19 characters keeps 16, or 9 if size is 10; one of three or fewer becomes empty.
    // strnlen bounds the read if the field has no terminator.
    const int keep = Min(Max(length - 3, 0), size - 1);
    memcpy(text, dateTime, static_cast<size_t>(keep));
    text[keep] = '\0';
}

void HeaderName(const PictureRecord& record, char* name, int size) {
    if (size <= 0) return;
    const char* from = "";
    if (record.pictureName[0] != '\0') from = record.pictureName;
    else if (record.soundCount > 0 && record.soundNames != nullptr) from = static_cast<const char*>(record.soundNames);
    const int length = Min(static_cast<int>(strnlen(from, kPictureNameSize - 1)), size - 1);
    memcpy(name, from, static_cast<size_t>(length));
    name[length] = '\0';
}

void SoundLengthText(uint32_t totalBytes, uint32_t playedBytes, const char* unit, char* text, int size) {
    // Stops at 0, since an unsigned difference would wrap to a huge length. 33000 bytes with 10000
    // played leave 23000, shown as 2; less than 11000 shows 0.
    const uint32_t left = playedBytes < totalBytes ? totalBytes - playedBytes : 0;
    snprintf(text, static_cast<size_t>(size), "%u%s", left / 11000u, unit);
}
