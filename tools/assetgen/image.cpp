/*
 * Keeps pixels in flat arrays, row after row, with four bytes to a colour pixel and one to a mask
 * pixel. The drawing methods all write through set, which does the bounds check, so they need no
 * clipping of their own.
 */
#include "image.h"

#include <algorithm>
#include <cstddef>

namespace assetgen {

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4, 0) {}

Rgba Image::get(int x, int y) const {
  if (!contains(x, y)) return kClear;
  // Widened before multiplying, so the product is not computed in int. Pixel (2, 1) of an image 10
  // wide starts at byte (10 + 2) * 4 = 48.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Image::set(int x, int y, Rgba c) {
  if (!contains(x, y)) return;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  pixels_[i] = c.r;
  pixels_[i + 1] = c.g;
  pixels_[i + 2] = c.b;
  pixels_[i + 3] = c.a;
}

void Image::fill(int x0, int y0, int x1, int y1, Rgba c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) set(x, y, c);
}

// Nothing is blended: transparent source pixels overwrite the target as well.
void Image::paste(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) set(x + sx, y + sy, src.get(sx, sy));
}

Mask::Mask(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>(width) * height, 0) {}

bool Mask::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return bits_[static_cast<std::size_t>(y) * width_ + x] != 0;
}

void Mask::set(int x, int y, bool on) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<std::size_t>(y) * width_ + x] = on ? 1 : 0;
}

void Mask::fill(int x0, int y0, int x1, int y1, bool on) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) set(x, y, on);
}

// Lines both masks up at their top-left corners and only adds pixels; those unset in other leave
// this mask unchanged.
void Mask::merge(const Mask& other) {
  const int w = std::min(width_, other.width_);
  const int h = std::min(height_, other.height_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (other.get(x, y)) set(x, y);
}

void Mask::paint(Image& img, Rgba c, int dx, int dy) const {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (get(x, y)) img.set(x + dx, y + dy, c);
}

// Row y moves to y0 + y1 - y, so within rows 2 to 5, row 2 goes to 5 and row 3 to 4. Rows outside
// the range come out blank.
Mask Mask::flippedRows(int y0, int y1) const {
  Mask out(width_, height_);
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < width_; ++x) out.set(x, y0 + y1 - y, get(x, y));
  return out;
}

}  // namespace assetgen
