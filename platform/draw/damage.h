#pragma once
// Which part of the screen a new frame changes. Two frames are compared as lists
// of primitives: a pixel whose covering primitives are the same, in the same
// order, in both frames shows the same colour, so only the footprints of the
// primitives that differ need drawing again.
#include <vector>

#include "platform/draw/draw_op.h"

namespace platform {

// A rectangle of drawable pixels, y down, ends excluded.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  void Include(const PixelRect& o);
  bool Covers(const PixelRect& o) const {
    return o.Empty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1);
  }
  bool Intersects(const PixelRect& o) const {
    return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect WholeScreen(int width, int height) { return {0, 0, width, height}; }

// Every pixel the primitive may touch, within the screen. A clear touches all of
// them; so does a primitive whose corners are not finite numbers.
PixelRect Footprint(const DrawOp& op, int width, int height);

// The smallest rectangle holding every pixel that may differ between the frame
// `before` (as shown) and the frame `after`; empty when they show the same picture.
PixelRect FrameDamage(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after,
                      int width, int height);

}  // namespace platform
