// RGBA pixel buffers and boolean masks that the art is drawn into.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba kClear{0, 0, 0, 0};
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

// Straight (non-premultiplied) 8-bit RGBA, rows top to bottom. Reads outside the
// buffer give transparent black and writes outside it are dropped, so shapes can be
// drawn without clipping them first.
class Image {
 public:
  Image() = default;
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Rgba get(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Inclusive corners, as the art is described.
  void fill(int x0, int y0, int x1, int y1, Rgba c);
  // Copies src with its top-left corner at (x, y), replacing what is there.
  void paste(const Image& src, int x, int y);

  const std::vector<std::uint8_t>& bytes() const { return pixels_; }
  std::vector<std::uint8_t>& bytes() { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// A set of pixels: the silhouette of a shape before it is given a colour.
class Mask {
 public:
  Mask() = default;
  Mask(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  bool get(int x, int y) const;
  void set(int x, int y, bool on = true);
  void fill(int x0, int y0, int x1, int y1, bool on = true);
  void merge(const Mask& other);

  // Every set pixel becomes colour c in the image, at an offset.
  void paint(Image& img, Rgba c, int dx = 0, int dy = 0) const;
  // The same shape turned upside down inside rows y0..y1.
  Mask flippedRows(int y0, int y1) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bits_;
};

}  // namespace assetgen
