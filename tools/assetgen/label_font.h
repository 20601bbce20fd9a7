// The help labels' font: capitals 6 pixels high on a fixed 6-pixel pitch, with
// 2-pixel stems and 1-pixel bars. '^' is the small raised degree ring.
#pragma once

#include "bitmap_font.h"

namespace assetgen {

const BitmapFont& labelFont();

inline constexpr int kLabelLetterGap = 1;
inline constexpr int kLabelWordGap = 8;

}  // namespace assetgen
