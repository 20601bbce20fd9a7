// credits.png: the title card of the intro, black art with a soft drop shadow, drawn
// untinted over the grey start-up screen.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art.h"
#include "label_font.h"
#include "man_figure.h"
#include "title_font.h"

namespace assetgen {

namespace {

constexpr int kW = 284, kH = 125;
constexpr int kTitleY = 10, kTitleScale = 3, kTitleGap = 2;

// The emblem: a strip of the playfield, ground columns rising into the sky, one man
// standing on the ground and one hanging under the sky inside it, and the path of a
// shot between them.
constexpr int kBandX = 34, kBandY = 44, kBandH = 46, kColumnW = 6;
constexpr std::array<int, 36> kTops{26, 26, 23, 23, 28, 30, 30, 25, 22, 22, 22, 27,
                                    31, 33, 33, 29, 24, 21, 21, 25, 28, 28, 32, 34,
                                    34, 30, 24, 24, 24, 23, 20, 20, 24, 28, 29, 29};
constexpr int kBandW = static_cast<int>(kTops.size()) * kColumnW;

constexpr int kLine1Y = 99, kLine2Y = 108;

int groundTop(int x) { return kBandY + kTops[static_cast<std::size_t>((x - kBandX) / kColumnW)]; }

void addEnlargedFigure(Mask& m, int x, int y, bool headUp, int scale, bool on) {
  Mask fig(kFigureWidth, kFigureHeight);
  addManFigure(fig, 0, 0, headUp);
  for (int v = 0; v < kFigureHeight; ++v)
    for (int u = 0; u < kFigureWidth; ++u)
      if (fig.get(u, v))
        m.fill(x + u * scale, y + v * scale, x + u * scale + scale - 1, y + v * scale + scale - 1,
               on);
}

// Cut-outs in the ground (the hanging man, the crater) go into holes as well, so the
// shadow leaves them clear and they show the screen behind, as sky-coloured shapes would.
void addEmblem(Mask& m, Mask& holes) {
  for (int x = kBandX; x < kBandX + kBandW; ++x) m.fill(x, groundTop(x), x, kBandY + kBandH - 1);

  // The standing man on the plateau of columns 8-10, the hanging one under 26-28;
  // both at twice the game's size.
  const int ax = kBandX + 9 * kColumnW - 1, ay = kBandY + kTops[9] - 16;
  addEnlargedFigure(m, ax, ay, true, 2, true);
  // A row of ground is left under his feet so that his outline stays closed.
  const int bx = kBandX + 27 * kColumnW - 1, by = kBandY + kTops[27] + 1;
  addEnlargedFigure(m, bx, by, false, 2, false);
  addEnlargedFigure(holes, bx, by, false, 2, true);

  // A dotted lob from the standing man to a crater just short of the hanging one.
  const double x0 = ax + 4, y0 = ay + 5, x1 = kBandX + 23 * kColumnW + 3;
  const double y1 = groundTop(static_cast<int>(x1));
  const double peak = kBandY + 2;
  // y = a (x - xm)^2 + peak through both end points
  double lo = x0, hi = x1;
  for (int i = 0; i < 60; ++i) {
    const double xm = (lo + hi) / 2;
    const double a0 = (y0 - peak) / ((x0 - xm) * (x0 - xm));
    const double a1 = (y1 - peak) / ((x1 - xm) * (x1 - xm));
    (a0 < a1 ? hi : lo) = xm;
  }
  const double xm = (lo + hi) / 2, a = (y0 - peak) / ((x0 - xm) * (x0 - xm));
  for (int x = static_cast<int>(x0) + 6; x < static_cast<int>(x1) - 3; x += 5) {
    const int y = static_cast<int>(std::lround(a * (x - xm) * (x - xm) + peak));
    if (y + 1 < groundTop(x)) m.fill(x, y, x + 1, y + 1);
  }
  const int cx = static_cast<int>(x1);
  m.fill(cx - 4, static_cast<int>(y1), cx + 3, static_cast<int>(y1) + 3, false);
  holes.fill(cx - 4, static_cast<int>(y1), cx + 3, static_cast<int>(y1) + 3);
}

void addTagline(Mask& m, std::string_view text, int y) {
  const BitmapFont& font = labelFont();
  const auto words = splitWords(text);
  int width = -kLabelWordGap;
  for (auto w : words) width += font.wordWidth(w, kLabelLetterGap) + kLabelWordGap;
  int x = (kW - width) / 2;
  for (auto w : words) {
    font.drawWord(m, x, y, w, kLabelLetterGap);
    x += font.wordWidth(w, kLabelLetterGap) + kLabelWordGap;
  }
}

// A Gaussian blur of the art, offset down and to the right.
std::vector<double> dropShadow(const Mask& art, int dx, int dy, double sigma) {
  const int r = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * r + 1);
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += kernel[i + r] = std::exp(-(i * i) / (2 * sigma * sigma));
  for (double& k : kernel) k /= sum;
  std::vector<double> rows(static_cast<std::size_t>(kW) * kH, 0.0), out(rows.size(), 0.0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      double acc = 0;
      for (int i = -r; i <= r; ++i) acc += art.get(x - dx + i, y - dy) ? kernel[i + r] : 0.0;
      rows[static_cast<std::size_t>(y) * kW + x] = acc;
    }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      double acc = 0;
      for (int i = -r; i <= r; ++i) {
        const int yy = y + i;
        if (yy >= 0 && yy < kH) acc += rows[static_cast<std::size_t>(yy) * kW + x] * kernel[i + r];
      }
      out[static_cast<std::size_t>(y) * kW + x] = acc;
    }
  return out;
}

}  // namespace

Image makeCreditsImage() {
  Mask art(kW, kH);
  const int titleW = bevelledWordWidth("ANTIPODES", kTitleGap, kTitleScale);
  drawBevelledWord(art, (kW - titleW) / 2, kTitleY, "ANTIPODES", kTitleGap, kTitleScale);
  Mask holes(kW, kH);
  addEmblem(art, holes);
  addTagline(art, "AN ARTILLERY DUEL", kLine1Y);
  addTagline(art, "ON BOTH SIDES OF THE GROUND", kLine2Y);

  const std::vector<double> shadow = dropShadow(art, 2, 2, 1.6);
  Image img(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (art.get(x, y)) {
        img.set(x, y, kBlack);
        continue;
      }
      if (holes.get(x, y)) continue;
      const long a = std::lround(150.0 * shadow[static_cast<std::size_t>(y) * kW + x]);
      if (a > 0) img.set(x, y, {0, 0, 0, static_cast<std::uint8_t>(a > 254 ? 254 : a)});
    }
  return img;
}

}  // namespace assetgen
