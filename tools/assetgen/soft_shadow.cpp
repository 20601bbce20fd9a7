/*
 * Builds a shadow by measuring, for each pixel outside the shifted shape, the distance to its
 * nearest shape pixel and turning that into black with a falling alpha.
 */
#include "soft_shadow.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

int shadowAlpha(double distance, int peak, double reach) {
  if (distance >= reach) return 0;
  // Squared fall-off: dense at the edge, a long faint tail, and no visible rim where
  // it reaches zero.
  const double t = std::clamp((distance - 1.0) / (reach - 1.0), 0.0, 1.0);
  // With peak 100 and reach 5, distance 3 gives t = 0.5 and alpha 25.
  const double a = peak * (1.0 - t) * (1.0 - t);
  return static_cast<int>(std::lround(a));
}

void addSoftShadow(Image& img, const Mask& shape, int peak, double reach, int dx, int dy) {
  const int r = static_cast<int>(std::ceil(reach));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int sx = x - dx, sy = y - dy;
      if (shape.get(sx, sy)) continue;
      // If the search finds no shape pixel, this root exceeds reach, so the alpha becomes 0.
      int best = r * r + 1;
      for (int v = -r; v <= r; ++v)
        for (int u = -r; u <= r; ++u) {
          const int d2 = u * u + v * v;
          if (d2 < best && shape.get(sx + u, sy + v)) best = d2;
        }
      const int a = shadowAlpha(std::sqrt(static_cast<double>(best)), peak, reach);
      if (a > 0) img.set(x, y, {0, 0, 0, static_cast<std::uint8_t>(a)});
    }
}

}  // namespace assetgen
