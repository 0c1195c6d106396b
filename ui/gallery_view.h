// The gallery view's portable rules: the grid's geometry, hit testing, the selection model,
// scrolling and the moves of the navigation keys and buttons, and the texts of a cell.
#pragma once

#include <cstdint>

#include "../source/source.h"
#include "ui.h"

// The grid: 3 columns, 3 visible rows of 118 x 116 cells from 164, 42.
constexpr int kGridLeft = 164;
constexpr int kGridTop = 42;
constexpr int kCellWidth = 118;
constexpr int kCellHeight = 116;
constexpr int kGridColumns = 3;
constexpr int kVisibleCells = 9;

// Virtual-key codes of the navigation keys.
enum : int {
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
};

struct CellPoint {
    int x;
    int y;
};

// Top-left corner of visible cell k (0..8).
CellPoint CellCorner(int k);
// The visible cell of picture `index`, or -1 when it is not on the page.
int VisibleCell(const DialogState& state, int index);
// The picture whose visible cell holds x, y (borders shared, the lower cell wins), else -1.
int16_t HitTestCellIn(const DialogState& state, int x, int y);

// Where a cell's thumbnail, hatch and frame go for a rotation, relative to the cell's corner.
CellPoint ThumbnailOffset(uint8_t rotation);
struct FrameCorners {
    int left, top, right, bottom;
};
FrameCorners CurrentFrameCorners(uint8_t rotation);
bool IsPortrait(uint8_t rotation);

// The selection rules of SelectPicture on the records, without the focus change.
void SelectPictureIn(DialogState* state, uint32_t modifierKeys, int toggle, int index);

// How a move scrolls after its selection.
enum class MoveScroll : uint8_t {
    None,
    Up,        // to row r when r < TopRow
    Down,      // to row r - 2 when r - 2 > TopRow
    PageDown,  // to row r when r > TopRow
    Top,       // to row 0 when TopRow is not 0
    Bottom,    // to LastTopRow when TopRow < LastTopRow
};
struct GalleryMove {
    int index;  // the picture to select, before clamping
    MoveScroll scroll;
};
// The move of buttons 5 to 10 (Top .. Bottom).
GalleryMove ButtonMove(const DialogState& state, int16_t button);

// ScrollToRow's arguments after a move's selection.
struct ScrollStep {
    bool scroll;
    int16_t row;
};
ScrollStep ScrollAfterMove(const DialogState& state, MoveScroll scroll);
// The TopRow a scroll to `row` gives.
int16_t ScrolledTopRow(const DialogState& state, int row);

// What a navigation key does.
enum class KeyOutcome : uint8_t { Nothing, Beep, Move, FocusCamera, FocusPC };
struct KeyPlan {
    KeyOutcome outcome;
    GalleryMove move;
};
// Decides from the state (and the buttons' enabled flags) what a navigation key does.
KeyPlan PlanNavigationKey(const DialogState& state, int key);

// The date-time text drawn in a cell: without its last three characters (colon and seconds).
void CellDateText(const char* dateTime, char* text, int size);
// The name on the header line: the picture's file name, else its first sound memo's, else empty.
void HeaderName(const PictureRecord& record, char* name, int size);
// The remaining sound time: (total - played) / 11000 in decimal, followed by `unit`.
void SoundLengthText(uint32_t totalBytes, uint32_t playedBytes, const char* unit, char* text, int size);
