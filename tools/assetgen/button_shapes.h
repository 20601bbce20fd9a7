// Button shapes shared by the HUD bar and the menu picture, so the flip button and
// the exit button look the same in both places.
#pragma once

#include "image.h"

namespace assetgen {

// The flip plate is 37 x 15: a body of 31 columns with one-pixel cut corners and a
// 3 x 3 tab on each side behind the arrowheads, the left tab in rows 4-6 and the
// right one in rows 8-10.
inline constexpr int kFlipPlateWidth = 37;
inline constexpr int kFlipPlateHeight = 15;

// A rectangle with its four corner pixels cut off; inclusive corners.
void addCutPlate(Mask& m, int x0, int y0, int x1, int y1);
// The flip plate with its top-left corner (the left tab's column, the body's top row).
void addFlipPlate(Mask& m, int x0, int y0);
// A frame two pixels thick with its four outer corner pixels cut off.
void addOutline(Mask& m, int x0, int y0, int x1, int y1);
// The two flip arrows inside a flip plate at (x0, y0): an arrow pointing up at the left
// hanging from a bar along the top, and the same turned half way round at the right.
void addFlipArrows(Mask& m, int x0, int y0);
// The word FLIP in the middle of a flip plate at (x0, y0), clear of the arrows.
void addFlipWord(Mask& m, int x0, int y0);
// A solid triangle 5 wide and 7 high; dir -1 points left, +1 right.
void addWalkTriangle(Mask& m, int x0, int y0, int dir);

}  // namespace assetgen
