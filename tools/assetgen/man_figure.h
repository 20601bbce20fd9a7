// The soldier's silhouette: a 4 x 8 figure, head 2 wide and 2 long, body 4 wide and
// 3 long, legs 2 wide and 3 long. Everything that shows a man is drawn from it.
#pragma once

#include "image.h"

namespace assetgen {

inline constexpr int kFigureWidth = 4;
inline constexpr int kFigureHeight = 8;

// Adds the figure with its top-left corner at (x, y); head up or head down.
void addManFigure(Mask& m, int x, int y, bool headUp);

}  // namespace assetgen
