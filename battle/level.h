#pragma once
// TLevel: the 400 x 400 playfield. Each pixel holds palette colour 0 or 1; the
// pixels live in a window onto the terrain image's own buffer, so what the game
// reads and paints is exactly what the player sees.
#include <cstdint>

#include "platform/platform.h"
#include "state/globals.h"

class TLevel {
 public:
  TLevel() = default;

  platform::ImagePtr img;  // back.png, handle (56, 56)
  platform::Pixmap pix;    // the playfield: image pixels (56, 56) to (455, 455)
  int altered = 0;         // painted since the image was last prepared for upload

  static constexpr int kSize = 400;  // the playfield is kSize x kSize pixels

  void Init();
  void Logic();
  void Draw();
  // +1 for colour 0, -1 for colour 1, 0 outside the field (or any other colour).
  int CheckPix(int x, int y) const;
  // Walks from (x0, y0) to (x1, y1), the start pixel untested; returns 1 and the
  // pixel in (hitX, hitY) at the first pixel of class stopClass or off the field.
  int CheckLine(int x0, int y0, int x1, int y1, int& hitX, int& hitY, int stopClass) const;
  // Paints the 2r square around (x, y), clipped: colour 0 if sign < 0, else colour 1.
  void Deform(int x, int y, int r, int sign);

 private:
  // One unsigned comparison per axis covers both x < 0 and x >= kSize.
  static bool OnField(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(kSize) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(kSize);
  }
  // Class of a pixel known to be inside the field.
  int ClassInside(int x, int y) const {
    const uint32_t c = pix.ReadPixel(x, y);
    if (c == static_cast<uint32_t>(argb[0])) return 1;
    if (c == static_cast<uint32_t>(argb[1])) return -1;
    return 0;
  }
};

// Men and shots ask for pixels many times a frame, so the read stays inline.
inline int TLevel::CheckPix(int x, int y) const {
  if (!OnField(x, y)) return 0;
  return ClassInside(x, y);
}
