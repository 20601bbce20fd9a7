#include "platform/draw/damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

// Middles of two frames this small are matched primitive by primitive (a longest
// common subsequence); longer ones count as changed throughout, which is still
// right, only drawn more widely than needed.
constexpr size_t kMatchCells = 64 * 64;

void AddUnmatched(const std::vector<DrawOp>& before, size_t b0, size_t b1,
                  const std::vector<DrawOp>& after, size_t a0, size_t a1, int width, int height,
                  PixelRect& damage) {
  const size_t nb = b1 - b0, na = a1 - a0;
  if (nb == 0 && na == 0) return;  // the same frame: nothing to match
  std::vector<bool> keptBefore(nb, false), keptAfter(na, false);
  if (nb * na <= kMatchCells) {
    // lcs[i][j]: the longest common run of before[b0 + i ..] and after[a0 + j ..].
    std::vector<uint16_t> lcs((nb + 1) * (na + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint16_t& { return lcs[i * (na + 1) + j]; };
    for (size_t i = nb; i-- > 0;)
      for (size_t j = na; j-- > 0;)
        at(i, j) = before[b0 + i].SamePicture(after[a0 + j])
                       ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                       : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < nb && j < na;) {
      if (before[b0 + i].SamePicture(after[a0 + j]) && at(i, j) == at(i + 1, j + 1) + 1) {
        keptBefore[i++] = true;
        keptAfter[j++] = true;
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  for (size_t i = 0; i < nb; ++i)
    if (!keptBefore[i]) damage.Include(Footprint(before[b0 + i], width, height));
  for (size_t j = 0; j < na; ++j)
    if (!keptAfter[j]) damage.Include(Footprint(after[a0 + j], width, height));
}

}  // namespace

void PixelRect::Include(const PixelRect& o) {
  if (o.Empty()) return;
  if (Empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

PixelRect Footprint(const DrawOp& op, int width, int height) {
  const PixelRect whole = WholeScreen(width, height);
  if (op.kind == DrawOp::Kind::kClear) return whole;
  float minX = op.corners[0], maxX = minX, minY = op.corners[1], maxY = minY;
  for (int i = 0; i < 4; ++i) {
    const float x = op.corners[2 * i], y = op.corners[2 * i + 1];
    if (!std::isfinite(x) || !std::isfinite(y)) return whole;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // A pixel is drawn when its centre is inside; one pixel more on every side
  // leaves room for the renderer's own rounding.
  auto clampTo = [](float v, int hi) {
    return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(hi) + 1.0f));
  };
  PixelRect r{clampTo(std::floor(minX) - 1.0f, width), clampTo(std::floor(minY) - 1.0f, height),
              clampTo(std::ceil(maxX) + 1.0f, width), clampTo(std::ceil(maxY) + 1.0f, height)};
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, width);
  r.y1 = std::min(r.y1, height);
  return r.Empty() ? PixelRect{} : r;
}

PixelRect FrameDamage(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after,
                      int width, int height) {
  size_t prefix = 0;
  const size_t shorter = std::min(before.size(), after.size());
  while (prefix < shorter && before[prefix].SamePicture(after[prefix])) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix].SamePicture(after[after.size() - 1 - suffix]))
    ++suffix;
  PixelRect damage;
  AddUnmatched(before, prefix, before.size() - suffix, after, prefix, after.size() - suffix, width,
               height, damage);
  return damage;
}

}  // namespace platform
