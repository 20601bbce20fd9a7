/*
 * Turns a list of draw ops into pixels, in order, so later ones blend over earlier ones. Paint
 * first cuts the given rectangle to the target, and that clip bounds every write. A clear op
 * overwrites the clipped part of each row; any other op goes to PaintQuad, which finds the pixels
 * whose centres lie in the quad and mixes them in through Blend.
 */
#include "platform/headless/raster.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

uint32_t Blend(uint32_t dst, int r, int g, int b, float a) {
  auto mix = [a](int src, int d) {
    return static_cast<int>(std::lround(src * a + d * (1.0f - a)));
  };
  const int dr = (dst >> 16) & 255, dg = (dst >> 8) & 255, db = dst & 255;
  return (uint32_t(mix(r, dr)) << 16) | (uint32_t(mix(g, dg)) << 8) | uint32_t(mix(b, db));
}

void PaintQuad(RasterImage& t, const DrawOp& op, const PixelRect& clip) {
  const auto& c = op.corners;
  float minX = c[0], maxX = c[0], minY = c[1], maxY = c[1];
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, c[2 * i]);
    maxX = std::max(maxX, c[2 * i]);
    minY = std::min(minY, c[2 * i + 1]);
    maxY = std::max(maxY, c[2 * i + 1]);
  }
  if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY)))
    return;
  const int x0 = std::max(clip.x0, static_cast<int>(std::max(std::floor(minX), -1.0f)));
  // The clip's far edge is exclusive but the loops below include x1, hence the minus one.
  const int x1 = std::min(clip.x1 - 1, static_cast<int>(std::min(std::ceil(maxX), float(t.width))));
  const int y0 = std::max(clip.y0, static_cast<int>(std::max(std::floor(minY), -1.0f)));
  const int y1 =
      std::min(clip.y1 - 1, static_cast<int>(std::min(std::ceil(maxY), float(t.height))));
  // Affine frame of the quad: corner 0 plus s along edge 0-1 and u along edge 0-3.
  const float ex = c[2] - c[0], ey = c[3] - c[1];
  // Corner 2 only widens the bounds above; the frame takes the quad for a parallelogram.
  const float fx = c[6] - c[0], fy = c[7] - c[1];
  const float det = ex * fy - ey * fx;
  // A quad with almost no area would make the divisions by det blow up.
  if (std::fabs(det) < 1e-9f) return;
  const float alpha = std::clamp(op.alpha, 0.0f, 1.0f);
  // What the loop reads is taken out of the op first: stores to the target may
  // alias it as far as the compiler knows, and the memory and thread checkers
  // put a call on every load.
  const float cx = c[0], cy = c[1];
  const int red = op.red, green = op.green, blue = op.blue;
  const Pixmap* texture = op.kind == DrawOp::Kind::kImage ? &op.image->pixels : nullptr;
  const float tx0 = op.texels[0], txSpan = op.texels[2] - op.texels[0];
  // Corners 0, 1 and 3 fix the spans; a negative span mirrors the image.
  const float ty0 = op.texels[1], tySpan = op.texels[7] - op.texels[1];
  const int lastTx = texture ? texture->Width() - 1 : 0;
  const int lastTy = texture ? texture->Height() - 1 : 0;
  uint32_t* const pixels = t.rgb.data();
  const size_t width = static_cast<size_t>(t.width);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f - cx, py = y + 0.5f - cy;
      // Solves centre = s * e + u * f. With edges (4, 0) and (0, 4), det is 16 and px = 1.5 gives
      // s = 0.375. Dividing by the signed det makes either winding work.
      const float s = (px * fy - py * fx) / det;
      const float u = (ex * py - ey * px) / det;
      // Half-open, so a centre on the edge shared by two adjoining quads is painted once, not
      // blended twice.
      if (s < 0.0f || s >= 1.0f || u < 0.0f || u >= 1.0f) continue;
      int r = red, g = green, b = blue;
      float a = alpha;
      if (texture) {
        const float tx = tx0 + s * txSpan;
        const float ty = ty0 + u * tySpan;
        // A sample on the far edge, such as tx = 8 in an image 8 wide, reads texel 7.
        const int ix = std::clamp(static_cast<int>(std::floor(tx)), 0, lastTx);
        const int iy = std::clamp(static_cast<int>(std::floor(ty)), 0, lastTy);
        const uint32_t texel = texture->ReadPixel(ix, iy);
        // The op's colour tints the texel: 200 * 128 / 255 gives 100.
        r = r * static_cast<int>((texel >> 16) & 255) / 255;
        g = g * static_cast<int>((texel >> 8) & 255) / 255;
        b = b * static_cast<int>(texel & 255) / 255;
        a *= static_cast<float>(texel >> 24) / 255.0f;
      }
      if (a <= 0.0f) continue;
      uint32_t& dst = pixels[static_cast<size_t>(y) * width + x];
      dst = Blend(dst, r, g, b, a);
    }
  }
}

}  // namespace

void Paint(RasterImage& target, const std::vector<DrawOp>& ops, const PixelRect& within) {
  PixelRect clip = within;
  clip.x0 = std::max(clip.x0, 0);
  clip.y0 = std::max(clip.y0, 0);
  clip.x1 = std::min(clip.x1, target.width);
  clip.y1 = std::min(clip.y1, target.height);
  if (clip.Empty()) return;
  for (const DrawOp& op : ops) {
    // A clear ignores alpha and corners, and still keeps to the clip.
    if (op.kind == DrawOp::Kind::kClear) {
      const uint32_t colour =
          (uint32_t(op.red) << 16) | (uint32_t(op.green) << 8) | uint32_t(op.blue);
      for (int y = clip.y0; y < clip.y1; ++y) {
        auto row = target.rgb.begin() + static_cast<ptrdiff_t>(y) * target.width;
        std::fill(row + clip.x0, row + clip.x1, colour);
      }
    } else {
      PaintQuad(target, op, clip);
    }
  }
}

void Paint(RasterImage& target, const std::vector<DrawOp>& ops) {
  Paint(target, ops, WholeScreen(target.width, target.height));
}

}  // namespace platform
