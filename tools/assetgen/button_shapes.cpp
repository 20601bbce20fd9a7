#include "button_shapes.h"

#include "button_font.h"

namespace assetgen {

void addCutPlate(Mask& m, int x0, int y0, int x1, int y1) {
  m.fill(x0, y0, x1, y1);
  m.set(x0, y0, false);
  m.set(x1, y0, false);
  m.set(x0, y1, false);
  m.set(x1, y1, false);
}

void addFlipPlate(Mask& m, int x0, int y0) {
  addCutPlate(m, x0 + 3, y0, x0 + 33, y0 + 14);
  m.fill(x0, y0 + 4, x0 + 2, y0 + 6);
  m.fill(x0 + 34, y0 + 8, x0 + 36, y0 + 10);
}

void addOutline(Mask& m, int x0, int y0, int x1, int y1) {
  m.fill(x0, y0, x1, y0 + 1);
  m.fill(x0, y1 - 1, x1, y1);
  m.fill(x0, y0, x0 + 1, y1);
  m.fill(x1 - 1, y0, x1, y1);
  m.set(x0, y0, false);
  m.set(x1, y0, false);
  m.set(x0, y1, false);
  m.set(x1, y1, false);
}

void addFlipArrows(Mask& m, int x0, int y0) {
  // The arrowheads fit the tabs of the plate and stay one column clear of the word,
  // which starts seven columns in. Drawn once and turned, so both halves match.
  Mask half(kFlipPlateWidth, kFlipPlateHeight);
  half.fill(3, 1, 30, 2);  // the bar along the top
  half.set(3, 3);          // the arrowhead, its point on the bar
  half.fill(2, 4, 4, 4);
  half.fill(1, 5, 5, 5);
  for (int v = 0; v < kFlipPlateHeight; ++v)
    for (int u = 0; u < kFlipPlateWidth; ++u)
      if (half.get(u, v)) {
        m.set(x0 + u, y0 + v);
        m.set(x0 + kFlipPlateWidth - 1 - u, y0 + kFlipPlateHeight - 1 - v);
      }
}

void addFlipWord(Mask& m, int x0, int y0) { buttonFont().drawWord(m, x0 + 7, y0 + 4, "FLIP", 1); }

void addWalkTriangle(Mask& m, int x0, int y0, int dir) {
  // Half-heights from the point to the base: the last two columns are full height,
  // so the base reads as a 2-pixel stroke like the letters beside it.
  constexpr int kHalf[5] = {0, 1, 2, 3, 3};
  for (int i = 0; i < 5; ++i) {
    const int x = dir < 0 ? x0 + i : x0 + 4 - i;
    m.fill(x, y0 + 3 - kHalf[i], x, y0 + 3 + kHalf[i]);
  }
}

}  // namespace assetgen
