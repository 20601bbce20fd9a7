#pragma once
// The squares explosions leave: a crater or a blast of half-size r around a pixel,
// cut to the playfield, and the test of whether a man touches one.
#include <algorithm>

#include "battle/level.h"
#include "battle/man.h"
#include "platform/platform.h"

struct TFieldSquare {
  int x = 0, y = 0;  // top-left pixel
  int w = 0, h = 0;  // zero or less when nothing of the square is on the field
};

// Columns cx - r to cx + r - 1 and rows cy - r to cy + r - 1, clipped to the field.
inline TFieldSquare FieldSquare(int cx, int cy, int r) {
  const int left = std::max(cx - r, 0);
  const int top = std::max(cy - r, 0);
  return {left, top, std::min(cx + r, TLevel::kSize) - left, std::min(cy + r, TLevel::kSize) - top};
}

// Keeps the square in the four fields a crater or a blast holds it in.
inline void Store(const TFieldSquare& s, int& bx, int& by, int& w, int& h) {
  bx = s.x;
  by = s.y;
  w = s.w;
  h = s.h;
}

// Draws the stored square flat in the drawing state's colour and alpha.
inline void DrawSquare(int bx, int by, int w, int h) {
  platform::DrawRect(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(w),
                     static_cast<float>(h));
}

// Whether man m's two foot columns and the rows from his foot row to 8 rows on the
// side -runVert of it meet the square x..x+w, y..y+h. The bounds are closed: a man
// on the column or row just past the painted square still touches it. A dying
// man's teammates are tested towards their solid side (runVert: their own vert), a
// shot's victims towards their body side (runVert: the shooter's vert).
inline bool Touches(const TMan& m, const TFieldSquare& s, int runVert) {
  return m.x + 1 >= s.x && m.x <= s.x + s.w && std::max(m.y, m.y - 8 * runVert) >= s.y &&
         std::min(m.y, m.y - 8 * runVert) <= s.y + s.h;
}
