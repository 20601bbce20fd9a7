// menu.png: three 184 x 230 layers drawn on top of each other, cell 2 in the
// background colour, cell 1 in the ground colour, cell 0 in the sky colour. Together
// they show both soldiers on a panel and the row of five buttons.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "button_font.h"
#include "button_shapes.h"
#include "man_figure.h"
#include "soft_shadow.h"

namespace assetgen {

namespace {

constexpr int kW = 184, kH = 230;

// The button row.
constexpr int kPlateTop = 200, kPlateBottom = 214;
constexpr int kFlipX = 133;

bool insideRoundedRect(int x, int y, int x0, int y0, int x1, int y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  // Pixel centres against quarter circles in the corners.
  const double px = x + 0.5, py = y + 0.5;
  const double cx = std::clamp(px, x0 + r, x1 + 1 - r);
  const double cy = std::clamp(py, y0 + r, y1 + 1 - r);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// Adds a rectangle with chosen corners rounded: bit 0 top-left, 1 top-right,
// 2 bottom-left, 3 bottom-right.
void addRoundedRect(Mask& m, int x0, int y0, int x1, int y1, double r, int corners) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const bool left = x<x0 + r, right = x> x1 - r, top = y<y0 + r, bottom = y> y1 - r;
      const int corner = top && left       ? 1
                         : top && right    ? 2
                         : bottom && left  ? 4
                         : bottom && right ? 8
                                           : 0;
      if ((corners & corner) && !insideRoundedRect(x, y, x0, y0, x1, y1, r)) continue;
      m.set(x, y);
    }
}

void addDisc(Mask& m, int x0, int y0, int diameter) {
  const double c = diameter / 2.0, r2 = c * c;
  for (int v = 0; v < diameter; ++v)
    for (int u = 0; u < diameter; ++u) {
      const double du = u + 0.5 - c, dv = v + 0.5 - c;
      if (du * du + dv * dv <= r2) m.set(x0 + u, y0 + v);
    }
}

// The soldier ten times life size: 20-wide head, 40-wide body, 20-wide legs, every
// outer corner rounded. (x, y) is the top-left of the body's column range and the
// figure's top row.
void addBigFigure(Mask& m, int x, int y, bool headUp) {
  constexpr double r = 6.0;
  constexpr int all = 15, top = 3, bottom = 12;
  const int head0 = headUp ? y : y + 60, legs0 = headUp ? y + 50 : y;
  const int body0 = headUp ? y + 20 : y + 30;
  addRoundedRect(m, x + 10, head0, x + 29, head0 + 19, r, headUp ? top : bottom);
  addRoundedRect(m, x, body0, x + 39, body0 + 29, r, all);
  addRoundedRect(m, x + 10, legs0, x + 29, legs0 + 29, r, headUp ? bottom : top);
}

void addDot(Mask& m, int x, int y) { m.fill(x, y, x + 1, y + 1); }

Mask backgroundLayer() {
  Mask m(kW, kH);
  addRoundedRect(m, 17, 40, 166, 189, 10.0, 15);
  addCutPlate(m, 16, kPlateTop, 47, kPlateBottom);
  addCutPlate(m, 58, kPlateTop, 73, kPlateBottom);
  addCutPlate(m, 84, kPlateTop, 99, kPlateBottom);
  addCutPlate(m, 110, kPlateTop, 125, kPlateBottom);
  addFlipPlate(m, kFlipX, kPlateTop);
  return m;
}

// The ground-colour layer: the man who stands on top of the ground (team 1), the
// word EXIT and the flip arrows.
Mask groundLayer() {
  Mask m(kW, kH);
  addBigFigure(m, 47, 60, true);
  addDisc(m, 107, 60, 20);
  buttonFont().drawWord(m, 20, 204, "EXIT", 1);
  // Plates 2-4: a figure is a side a person plays, a dot a side the computer plays.
  addManFigure(m, 61, 202, true);
  addDot(m, 68, 202);
  addManFigure(m, 87, 202, true);
  addDot(m, 94, 202);
  addDot(m, 120, 202);
  addFlipArrows(m, kFlipX, kPlateTop);
  return m;
}

// The sky-colour layer: the man who hangs under the sky (team 0), the frame round
// EXIT and the word FLIP.
Mask skyLayer() {
  Mask m(kW, kH);
  addBigFigure(m, 97, 90, false);
  addDisc(m, 57, 150, 20);
  addOutline(m, 17, 201, 46, 213);
  addDot(m, 62, 211);
  addDot(m, 88, 211);
  addManFigure(m, 93, 205, false);
  addDot(m, 114, 211);
  addManFigure(m, 119, 205, false);
  addFlipWord(m, kFlipX, kPlateTop);
  return m;
}

}  // namespace

Image makeMenuImage() {
  Image img(3 * kW, kH);
  Image cell(kW, kH);

  skyLayer().paint(img, kWhite, 0, 0);
  groundLayer().paint(img, kWhite, kW, 0);

  const Mask back = backgroundLayer();
  addSoftShadow(cell, back, 117, 13.0);
  back.paint(cell, kWhite);
  img.paste(cell, 2 * kW, 0);
  return img;
}

}  // namespace assetgen
