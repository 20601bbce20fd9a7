/*
 * Pixel memory is allocated once and shared by reference count, so windows are cheap views that
 * keep it alive even after their parent is gone.
 */
#include "platform/draw/pixmap.h"

#include <algorithm>

#include "platform/platform.h"

namespace platform {

// Negative sizes become 0. Even then a store exists, so Empty() is false.
Pixmap::Pixmap(int width, int height)
    : store_(std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(std::max(width, 0)) *
                                                     static_cast<size_t>(std::max(height, 0)))),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pitch_(std::max(width, 0)) {}

Pixmap Pixmap::Window(int x, int y, int w, int h) const {
  Pixmap view;
  view.store_ = store_;
  view.pitch_ = pitch_;
  // A window never reaches outside its parent: callers clip, this keeps memory safe.
  const int x0 = std::clamp(x, 0, width_);
  // In a parent 100 wide, x = 90 and w = 20 leave a width of 10.
  const int y0 = std::clamp(y, 0, height_);
  view.width_ = std::clamp(w, 0, width_ - x0);
  view.height_ = std::clamp(h, 0, height_ - y0);
  // Adding the parent's own offset lets a window be cut from a window.
  view.offset_ = offset_ + static_cast<size_t>(y0) * pitch_ + x0;
  return view;
}

void Pixmap::Fill(uint32_t argb) {
  if (store_ == nullptr || width_ <= 0 || height_ <= 0) return;
  // Filling goes row by row because the parent's pixels lie between a window's rows.
  for (int y = 0; y < height_; ++y) std::fill_n(Row(y), width_, argb);
}

Pixmap PixmapWindow(const Pixmap& pixmap, int x, int y, int w, int h) {
  return pixmap.Window(x, y, w, h);
}
void ClearPixels(Pixmap& pixmap, uint32_t argb) { pixmap.Fill(argb); }
uint32_t ReadPixel(const Pixmap& pixmap, int x, int y) { return pixmap.ReadPixel(x, y); }

}  // namespace platform
