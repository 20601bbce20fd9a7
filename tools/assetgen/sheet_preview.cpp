/*
 * Composites layered sheets into opaque preview images. Both entry points fill a fresh image with
 * palette colours, then hand drawCell one cell at a time, which blends each texel over what is
 * already there. Later cells therefore cover earlier ones, so call order decides what stays
 * visible.
 */
#include "sheet_preview.h"

namespace assetgen {

namespace {

// Alpha blending of a tinted texel over an opaque pixel.
Rgba blendTinted(Rgba texel, Rgba tint, Rgba dst) {
  const int a = texel.a;
  auto ch = [a](int t, int c, int d) {
    // The tint product truncates first; adding 127 rounds the last division to nearest. With t
    // 255, c 242, a 128 and d 0, (30976 + 127) / 255 gives 121.
    return static_cast<std::uint8_t>((t * c / 255 * a + d * (255 - a) + 127) / 255);
  };
  return {ch(texel.r, tint.r, dst.r), ch(texel.g, tint.g, dst.g), ch(texel.b, tint.b, dst.b), 255};
}

void drawCell(Image& dst, const Image& src, int sx, int sy, int w, int h, int dx, int dy,
              Rgba tint) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      dst.set(dx + x, dy + y, blendTinted(src.get(sx + x, sy + y), tint, dst.get(dx + x, dy + y)));
}

}  // namespace

Image previewMenu(const Image& menu, const Palette3& colours) {
  const int w = menu.width() / 3, h = menu.height();
  Image out(w, h);
  out.fill(0, 0, w - 1, h - 1, colours[2]);
  for (int i = 2; i >= 0; --i)
    drawCell(out, menu, i * w, 0, w, h, 0, 0, colours[static_cast<std::size_t>(i)]);
  return out;
}

Image previewHud(const Image& hud, const Palette3& colours) {
  const int w = hud.width(), cell = hud.height() / 2;
  Image out(w, 2 * cell + 12);
  // sky above, ground below, as at the top and bottom of the playfield
  out.fill(0, 0, w - 1, out.height() / 2 - 1, colours[0]);
  out.fill(0, out.height() / 2, w - 1, out.height() - 1, colours[1]);
  // Leaves 4 pixels between each bar and the colour boundary at cell + 6.
  const int rows[2] = {2, cell + 10};
  const int labels[2] = {1, 0};
  for (int t = 0; t < 2; ++t) {
    drawCell(out, hud, 0, 0, w, cell, 0, rows[t], colours[2]);
    drawCell(out, hud, 0, cell, w, cell, 0, rows[t], colours[static_cast<std::size_t>(labels[t])]);
  }
  return out;
}

}  // namespace assetgen
