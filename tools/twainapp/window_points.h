// Client points of the source's main window, as a person clicks them: the buttons, and the
// centres of the gallery's cells (3 by 3 from 164, 42, each 118 x 116).
#pragma once

#include <windows.h>

namespace twainapp {

constexpr POINT kAboutButton{66, 25};
constexpr POINT kCameraInfoButton{65, 75};
constexpr POINT kCameraButton{37, 166};
constexpr POINT kPcButton{102, 166};
constexpr POINT kAcquireButton{70, 244};
constexpr POINT kEraseAllButton{70, 273};
constexpr POINT kExitButton{70, 397};
constexpr POINT kRotateButton{542, 57};
constexpr POINT kMarkButton{540, 100};

// Cell k of the page, counted from the top left.
inline POINT CellCentre(int k) { return POINT{164 + (k % 3) * 118 + 59, 42 + (k / 3) * 116 + 58}; }

}  // namespace twainapp
