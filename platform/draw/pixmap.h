#pragma once
// A pixel buffer of 32-bit ARGB values (alpha in the top byte). Windows made by
// Window() view a rectangle of their parent and share its memory, so a write
// through any window is seen by the parent and by every other window on it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Pixmap {
 public:
  Pixmap() = default;
  Pixmap(int width, int height);  // a fresh buffer, every pixel 0 (transparent black)

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }  // pixels from one row to the next
  bool Empty() const { return store_ == nullptr; }

  uint32_t* Row(int y) { return store_->data() + offset_ + static_cast<size_t>(y) * pitch_; }
  const uint32_t* Row(int y) const {
    return store_->data() + offset_ + static_cast<size_t>(y) * pitch_;
  }
  uint32_t ReadPixel(int x, int y) const { return Row(y)[x]; }
  void WritePixel(int x, int y, uint32_t argb) { Row(y)[x] = argb; }

  // A view of the rectangle (x, y, w, h), sharing this buffer's memory.
  Pixmap Window(int x, int y, int w, int h) const;
  // Every pixel gets argb; a buffer with no width or height is left untouched.
  void Fill(uint32_t argb);

  // True when both views look at the same memory (tests and uploads use it).
  bool SharesMemoryWith(const Pixmap& other) const { return store_ == other.store_; }

 private:
  std::shared_ptr<std::vector<uint32_t>> store_;
  size_t offset_ = 0;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
};

}  // namespace platform
