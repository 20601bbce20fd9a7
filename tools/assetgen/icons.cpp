#include "icons.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "man_figure.h"

namespace assetgen {

namespace {

// The start-up colour scheme: sky, ground, and the grey of the background and of
// every trail. The grey rim keeps the white sky apart from a light desktop and the
// black ground apart from a dark one.
constexpr Rgba kSky = kWhite;
constexpr Rgba kGround = kBlack;
constexpr Rgba kGrey{127, 127, 127, 255};

// A flat-topped terrain column: ground from row top down to the bottom edge.
struct Column {
  int x0, x1, top;
};

// A man by his figure's left column and his foot row. The standing man's foot row
// is the last sky row above his column, the hanging man's the top row of his: the
// two stand on opposite sides of the same kind of edge, as in a match.
struct Placing {
  int x, feet;
};

// The shot's trail: y = apexY + num * (x - apexX)^2 / den from fromX to toX, where
// it lands, dotted at even distances along the curve so that the few dots there is
// room for still read as one arc.
struct Trail {
  int fromX = 0, toX = 0;
  int apexX = 0, apexY = 0;
  int num = 0, den = 1;
  int spacing = 0;  // 0 for no trail
  int dot = 1;      // dots are dot x dot pixels
};

struct Design {
  int grid;
  int figureScale;  // each pixel of the man figure becomes figureScale x figureScale
  std::vector<Column> columns;
  Placing standing, hanging;
  Trail trail;
};

// Every design shows the same moment: the standing man has just fired at the top of
// the column his enemy hangs in. The 16-pixel grid has no room for the shot, and on
// the 24-pixel grid the men keep the size they have at 16, so it shows more terrain.
const Design& designFor(int grid) {
  static const Design k16{
      .grid = 16,
      .figureScale = 1,
      .columns = {{0, 1, 9}, {2, 7, 11}, {8, 13, 5}, {14, 15, 8}},
      .standing = {3, 10},
      .hanging = {9, 5},
      .trail = {},
  };
  static const Design k24{
      .grid = 24,
      .figureScale = 1,
      .columns = {{0, 2, 14}, {3, 8, 17}, {9, 10, 12}, {11, 16, 8}, {17, 19, 13}, {20, 23, 10}},
      .standing = {4, 16},
      .hanging = {12, 8},
      .trail = {.fromX = 8, .toX = 14, .apexX = 11, .apexY = 3, .num = 4, .den = 9, .spacing = 2},
  };
  static const Design k32{
      .grid = 32,
      .figureScale = 2,
      .columns = {{0, 3, 17}, {4, 15, 20}, {16, 27, 13}, {28, 31, 17}},
      .standing = {6, 19},
      .hanging = {18, 13},
      .trail = {.fromX = 13, .toX = 21, .apexX = 16, .apexY = 2, .num = 2, .den = 5, .spacing = 3},
  };
  static const Design k48{
      .grid = 48,
      .figureScale = 3,
      .columns = {{0, 5, 26}, {6, 23, 30}, {24, 41, 20}, {42, 47, 26}},
      .standing = {9, 29},
      .hanging = {27, 20},
      .trail = {.fromX = 20,
                .toX = 33,
                .apexX = 25,
                .apexY = 3,
                .num = 15,
                .den = 64,
                .spacing = 4,
                .dot = 2},
  };
  switch (grid) {
    case 16:
      return k16;
    case 24:
      return k24;
    case 32:
      return k32;
    case 48:
      return k48;
  }
  throw std::invalid_argument("no icon design on a grid of " + std::to_string(grid));
}

// Corners rounded to a quarter of the side at every size: a pixel belongs to the
// square when its centre lies inside the corner's circle. In doubled coordinates
// the test stays in integers.
Mask roundedSquare(int grid) {
  const int r2 = grid / 2;  // the radius, doubled
  Mask m(grid, grid);
  for (int y = 0; y < grid; ++y)
    for (int x = 0; x < grid; ++x) {
      const int cx = std::min(2 * x + 1, 2 * (grid - x) - 1),
                cy = std::min(2 * y + 1, 2 * (grid - y) - 1);
      const int dx = std::max(r2 - cx, 0), dy = std::max(r2 - cy, 0);
      if (dx * dx + dy * dy <= r2 * r2) m.set(x, y);
    }
  return m;
}

// The square's own edge pixels: those with a side open to the outside.
Mask rim(const Mask& square) {
  Mask m(square.width(), square.height());
  for (int y = 0; y < square.height(); ++y)
    for (int x = 0; x < square.width(); ++x)
      if (square.get(x, y) && (!square.get(x - 1, y) || !square.get(x + 1, y) ||
                               !square.get(x, y - 1) || !square.get(x, y + 1)))
        m.set(x, y);
  return m;
}

// The soldier of man.png, each of his pixels made scale x scale; (x, y) is the
// enlarged figure's top-left corner.
void addEnlargedMan(Mask& m, int x, int y, int scale, bool headUp) {
  Mask figure(kFigureWidth, kFigureHeight);
  addManFigure(figure, 0, 0, headUp);
  for (int v = 0; v < kFigureHeight; ++v)
    for (int u = 0; u < kFigureWidth; ++u)
      if (figure.get(u, v))
        m.fill(x + u * scale, y + v * scale, x + (u + 1) * scale - 1, y + (v + 1) * scale - 1);
}

// Walked back from where the shot lands, so that the last dot is the point of
// impact, in sixteenths of a pixel; squared distances keep it in integers.
void addTrail(Mask& m, const Trail& t) {
  if (t.spacing <= 0) return;
  constexpr long kSub = 16;
  auto yAt = [&t](long xs) {
    const long dx = xs - t.apexX * kSub;
    return t.apexY * kSub + (t.num * dx * dx + t.den * kSub / 2) / (t.den * kSub);
  };
  // A dot of more than one pixel is centred on the curve.
  const long lead = (t.dot - 1) * kSub / 2;
  auto dot = [&](long xs, long ys) {
    const int x = static_cast<int>((xs - lead + kSub / 2) / kSub);
    const int y = static_cast<int>((ys - lead + kSub / 2) / kSub);
    m.fill(x, y, x + t.dot - 1, y + t.dot - 1);
  };
  long lastX = t.toX * kSub, lastY = yAt(lastX);
  dot(lastX, lastY);
  const long reach = t.spacing * kSub;
  for (long xs = lastX; xs >= t.fromX * kSub; --xs) {
    const long ys = yAt(xs);
    if ((xs - lastX) * (xs - lastX) + (ys - lastY) * (ys - lastY) < reach * reach) continue;
    dot(xs, ys);
    lastX = xs;
    lastY = ys;
  }
}

Image drawDesign(const Design& d) {
  const int g = d.grid, s = d.figureScale;
  const Mask square = roundedSquare(g);

  Mask ground(g, g);
  for (const Column& c : d.columns) ground.fill(c.x0, c.top, c.x1, g - 1);
  Mask trail(g, g);
  addTrail(trail, d.trail);
  // As in a match, each man wears the colour his enemy walks in: the standing man
  // is ground-coloured against the sky, the hanging man sky-coloured in the ground.
  Mask standing(g, g), hanging(g, g);
  addEnlargedMan(standing, d.standing.x, d.standing.feet + 1 - kFigureHeight * s, s, true);
  addEnlargedMan(hanging, d.hanging.x, d.hanging.feet, s, false);

  Image field(g, g);
  field.fill(0, 0, g - 1, g - 1, kSky);
  ground.paint(field, kGround);
  trail.paint(field, kGrey);
  standing.paint(field, kGround);
  hanging.paint(field, kSky);
  rim(square).paint(field, kGrey);

  Image img(g, g);
  for (int y = 0; y < g; ++y)
    for (int x = 0; x < g; ++x)
      if (square.get(x, y)) img.set(x, y, field.get(x, y));
  return img;
}

Image enlarge(const Image& src, int factor) {
  Image out(src.width() * factor, src.height() * factor);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.set(x, y, src.get(x / factor, y / factor));
  return out;
}

// Which grid each size is drawn on; the largest sizes are the 32-pixel design with
// every pixel made a whole square of pixels.
struct IconSize {
  int size, grid;
};
constexpr std::array kIconSizes{IconSize{16, 16},  IconSize{24, 24},  IconSize{32, 32},
                                IconSize{48, 48},  IconSize{64, 32},  IconSize{128, 32},
                                IconSize{256, 32}, IconSize{192, 32}, IconSize{512, 32}};
constexpr std::array kSizes{16, 24, 32, 48, 64, 128, 256};
// What a browser installing the page as an app asks for, beside the desktop's.
constexpr std::array kPageSizes{192, 512};
static_assert([] {
  for (std::size_t i = 0; i < kSizes.size(); ++i)
    if (kIconSizes[i].size != kSizes[i] || kIconSizes[i].size % kIconSizes[i].grid != 0)
      return false;
  return true;
}());

}  // namespace

std::span<const int> iconSizes() { return kSizes; }
std::span<const int> pageIconSizes() { return kPageSizes; }

Image makeIcon(int size) {
  for (const IconSize& s : kIconSizes)
    if (s.size == size) return enlarge(drawDesign(designFor(s.grid)), size / s.grid);
  throw std::invalid_argument("no icon of size " + std::to_string(size));
}

}  // namespace assetgen
