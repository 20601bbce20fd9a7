// The credits' title letters: 9 rows with 2-unit strokes, drawn enlarged with their
// outer corners bevelled.
#pragma once

#include <string_view>

#include "bitmap_font.h"

namespace assetgen {

const BitmapFont& titleFont();

// Draws a word enlarged by scale, each glyph unit becoming a scale x scale block, and
// cuts a triangle off every outer corner so the big letters keep a crisp pixel edge
// without looking like stacked squares.
void drawBevelledWord(Mask& m, int x, int y, std::string_view word, int letterGapUnits, int scale);
int bevelledWordWidth(std::string_view word, int letterGapUnits, int scale);

}  // namespace assetgen
