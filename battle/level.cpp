#include "battle/level.h"

#include <cstdlib>

#include "battle/field_square.h"

using namespace platform;

namespace {

constexpr int kMargin = 56;   // back.png's shadow margin around the playfield
constexpr int kColumns = 40;  // the fresh terrain's flat-topped columns
constexpr int kColumnWidth = 10;

}  // namespace

void TLevel::Init() {
  img = LoadImage(EmbeddedUrl("back.png"), kImageFlagDynamic);
  SetImageHandle(img, kMargin, kMargin);
  if (img) {
    // The lock also leaves the image without an uploaded copy, so the first Draw
    // uploads the finished terrain.
    Pixmap& locked = LockImage(img);
    pix = PixmapWindow(locked, kMargin, kMargin, kSize, kSize);
  } else {
    // Without the art the match still plays on a buffer of its own; it just
    // cannot be seen.
    pix = Pixmap(kSize, kSize);
  }
  ClearPixels(pix, static_cast<uint32_t>(argb[0]));
  // The columns are drawn from left to right so that a seed gives one terrain.
  for (int i = 0; i < kColumns; ++i) {
    const int top = Rand(100, 299);
    Pixmap column = PixmapWindow(pix, kColumnWidth * i, top, kColumnWidth, kSize - top);
    ClearPixels(column, static_cast<uint32_t>(argb[1]));
  }
  altered = 0;
}

void TLevel::Logic() {}

void TLevel::Draw() {
  if (altered != 0) {
    // Every Deform since the last frame is shown by this one upload.
    if (img) LockImage(img);
    altered = 0;
  }
  DrawImage(img, 0, 0);
}

int TLevel::CheckLine(int x0, int y0, int x1, int y1, int& hitX, int& hitY, int stopClass) const {
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  int a = x0, a1 = x1, b = y0, b1 = y1;
  if (steep) {
    a = y0;
    a1 = y1;
    b = x0;
    b1 = x1;
  }
  const int da = std::abs(a1 - a);
  const int db = std::abs(b1 - b);
  const int sa = a < a1 ? 1 : -1;
  const int sb = b < b1 ? 1 : -1;
  int err = 0;
  // The major axis moves one pixel per step, so the shot cannot skip a pixel of
  // ground however fast it flies.
  while (a != a1) {
    a += sa;
    err += db;
    if (2 * err > da) {
      b += sb;
      err -= da;
    }
    const int px = steep ? b : a;
    const int py = steep ? a : b;
    if (!OnField(px, py) || ClassInside(px, py) == stopClass) {
      hitX = px;
      hitY = py;
      return 1;
    }
  }
  return 0;
}

void TLevel::Deform(int x, int y, int r, int sign) {
  const TFieldSquare s = FieldSquare(x, y, r);
  const uint32_t colour = static_cast<uint32_t>(sign < 0 ? argb[0] : argb[1]);
  if (s.w > 0 && s.h > 0) {
    Pixmap square = PixmapWindow(pix, s.x, s.y, s.w, s.h);
    ClearPixels(square, colour);
  }
  altered = 1;
}
