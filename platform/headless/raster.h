#pragma once
// A small software painter for the headless backend: it fills each primitive's
// quad where pixel centres fall inside, samples images nearest-pixel, and blends
// by alpha, so tests can look at the pixels a frame would show.
#include <cstdint>
#include <vector>

#include "platform/draw/damage.h"
#include "platform/draw/draw_op.h"

namespace platform {

struct RasterImage {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB per pixel
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Paints the primitives in order, touching only the pixels inside `clip`.
void Paint(RasterImage& target, const std::vector<DrawOp>& ops, const PixelRect& clip);
// The same over the whole target.
void Paint(RasterImage& target, const std::vector<DrawOp>& ops);

}  // namespace platform
