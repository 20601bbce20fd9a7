// back.png: the terrain's canvas. The white square is overwritten by the terrain;
// what the player sees of this art is the shadow that frames the playfield.
#include <cmath>
#include <cstdint>

#include "art.h"

namespace assetgen {

namespace {

constexpr int kSize = 512;
constexpr int kSquare0 = 56, kSquare1 = 455;
constexpr int kPeak = 125;
// The curve is stretched so that it rounds to zero from 48 pixels out, 8 pixels short
// of the image's edge.
constexpr double kReach = 51.0;

// Fall-off along one axis; 1 for columns (or rows) beside the square.
double falloff(int outside) {
  if (outside <= 0) return 1.0;
  if (outside >= kReach) return 0.0;
  const double t = (outside - 1.0) / (kReach - 1.0);
  return (1.0 - t) * (1.0 - t);
}

int outsideBy(int v) { return v < kSquare0 ? kSquare0 - v : v > kSquare1 ? v - kSquare1 : 0; }

}  // namespace

Image makeBackImage() {
  Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int ox = outsideBy(x), oy = outsideBy(y);
      if (ox == 0 && oy == 0) {
        img.set(x, y, kWhite);
        continue;
      }
      // The product of the two axes keeps the sides straight and softens the
      // corners, as a square lamp-lit from straight above would.
      const long a = std::lround(kPeak * falloff(ox) * falloff(oy));
      if (a > 0) img.set(x, y, {0, 0, 0, static_cast<std::uint8_t>(a)});
    }
  return img;
}

}  // namespace assetgen
