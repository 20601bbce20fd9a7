// The button words of the HUD bar and the menu (EXIT, FIRE, FLIP): capitals 7 pixels
// high with 2-pixel stems, I one stem wide and X seven columns wide.
#pragma once

#include "bitmap_font.h"

namespace assetgen {

const BitmapFont& buttonFont();

}  // namespace assetgen
