// The 2D drawing layer: drawing state, primitives turned into screen quads
// through the virtual canvas, and the frame that Flip hands to the backend.
#include <algorithm>
#include <cmath>

#include "platform/damage.h"
#include "platform/layer_state.h"
#include "platform/platform.h"

namespace platform {
namespace {

DrawOp StateOp(DrawOp::Kind kind) {
  const LayerState& l = Layer();
  DrawOp op;
  op.kind = kind;
  op.red = l.draw.red;
  op.green = l.draw.green;
  op.blue = l.draw.blue;
  op.alpha = l.draw.alpha;
  op.blend = l.draw.blend;
  op.rotation = l.draw.rotation;
  op.scaleX = l.draw.scaleX;
  op.scaleY = l.draw.scaleY;
  op.originX = l.draw.originX;
  op.originY = l.draw.originY;
  op.screenRotation = l.screen.rotation;
  return op;
}

// Places the offsets (dx, dy) of a shape around its anchor (x, y), turned by the
// drawing rotation less the screen rotation and scaled by the drawing scale.
void PlaceCorners(DrawOp& op, float x, float y, const float (&dx)[4], const float (&dy)[4]) {
  const LayerState& l = Layer();
  float ax, ay;
  l.screen.ToPixels(x + l.draw.originX, y + l.draw.originY, ax, ay);
  const double theta = static_cast<double>(l.draw.rotation - l.screen.rotation) * M_PI / 180.0;
  const float c = static_cast<float>(std::cos(theta));
  const float s = static_cast<float>(std::sin(theta));
  const float k = l.screen.scale;
  for (int i = 0; i < 4; ++i) {
    const float ox = dx[i] * l.draw.scaleX;
    const float oy = dy[i] * l.draw.scaleY;
    op.corners[2 * i] = ax + (ox * c - oy * s) * k;
    op.corners[2 * i + 1] = ay + (ox * s + oy * c) * k;
  }
}

}  // namespace

bool DrawOp::SamePicture(const DrawOp& o) const {
  auto clampA = [](float a) { return std::clamp(a, 0.0f, 1.0f); };
  return kind == o.kind && image == o.image && imageVersion == o.imageVersion &&
         frame == o.frame && red == o.red &&
         green == o.green && blue == o.blue && clampA(alpha) == clampA(o.alpha) &&
         blend == o.blend && corners == o.corners && texels == o.texels;
}

void SetColor(int red, int green, int blue) {
  DrawState& d = Layer().draw;
  d.red = red;
  d.green = green;
  d.blue = blue;
}
void GetColor(int& red, int& green, int& blue) {
  const DrawState& d = Layer().draw;
  red = d.red;
  green = d.green;
  blue = d.blue;
}
void SetAlpha(float alpha) { Layer().draw.alpha = alpha; }
float GetAlpha() { return Layer().draw.alpha; }
void SetBlend(int mode) { Layer().draw.blend = mode; }
void SetRotation(float degrees) { Layer().draw.rotation = degrees; }
float GetRotation() { return Layer().draw.rotation; }
void SetScale(float x, float y) {
  Layer().draw.scaleX = x;
  Layer().draw.scaleY = y;
}
void GetScale(float& x, float& y) {
  x = Layer().draw.scaleX;
  y = Layer().draw.scaleY;
}
void SetOrigin(float x, float y) {
  Layer().draw.originX = x;
  Layer().draw.originY = y;
}
void SetClsColor(int red, int green, int blue) {
  DrawState& d = Layer().draw;
  d.clsRed = red;
  d.clsGreen = green;
  d.clsBlue = blue;
}

void Cls() {
  const DrawState& d = Layer().draw;
  DrawOp op;
  op.kind = DrawOp::Kind::kClear;
  op.red = d.clsRed;
  op.green = d.clsGreen;
  op.blue = d.clsBlue;
  // Clearing covers everything drawn before it, so the frame starts afresh.
  Layer().frame.clear();
  Layer().frame.push_back(op);
}

void DrawImage(const ImagePtr& image, float x, float y, int frame) {
  if (!image || image->cellWidth <= 0 || image->cellHeight <= 0) return;
  DrawOp op = StateOp(DrawOp::Kind::kImage);
  op.image = image;
  op.frame = frame;
  op.x = x;
  op.y = y;
  const float w = static_cast<float>(image->cellWidth);
  const float h = static_cast<float>(image->cellHeight);
  const float hx = image->handleX, hy = image->handleY;
  const float dx[4] = {-hx, w - hx, w - hx, -hx};
  const float dy[4] = {-hy, -hy, h - hy, h - hy};
  PlaceCorners(op, x, y, dx, dy);
  // Cells run left to right and wrap to the next row of cells.
  const int perRow = std::max(1, image->pixels.Width() / image->cellWidth);
  const int cell = image->firstCell + frame;
  const float u0 = static_cast<float>((cell % perRow) * image->cellWidth);
  const float v0 = static_cast<float>((cell / perRow) * image->cellHeight);
  op.texels = {u0, v0, u0 + w, v0, u0 + w, v0 + h, u0, v0 + h};
  Layer().frame.push_back(op);
}

void DrawRect(float x, float y, float w, float h) {
  DrawOp op = StateOp(DrawOp::Kind::kRect);
  op.x = x;
  op.y = y;
  op.w = w;
  op.h = h;
  const float dx[4] = {0, w, w, 0};
  const float dy[4] = {0, 0, h, h};
  PlaceCorners(op, x, y, dx, dy);
  Layer().frame.push_back(op);
}

void DrawLine(float x0, float y0, float x1, float y1) {
  const LayerState& l = Layer();
  DrawOp op = StateOp(DrawOp::Kind::kLine);
  op.x = x0;
  op.y = y0;
  op.w = x1;
  op.h = y1;
  float ax, ay, bx, by;
  l.screen.ToPixels(x0 + l.draw.originX, y0 + l.draw.originY, ax, ay);
  l.screen.ToPixels(x1 + l.draw.originX, y1 + l.draw.originY, bx, by);
  // A line is a strip one canvas unit wide, reaching half a unit past each end, so
  // that both end pixels are covered: the last pixel is drawn.
  float ux = bx - ax, uy = by - ay;
  const float len = std::sqrt(ux * ux + uy * uy);
  if (len > 0.0f) {
    ux /= len;
    uy /= len;
  } else {
    ux = l.screen.cosR;
    uy = -l.screen.sinR;
  }
  const float half = 0.5f * l.screen.scale;
  const float ex = ux * half, ey = uy * half;  // along the line
  const float nx = -ey, ny = ex;               // across it
  op.corners = {ax - ex - nx, ay - ey - ny, bx + ex - nx, by + ey - ny,
                bx + ex + nx, by + ey + ny, ax - ex + nx, ay - ey + ny};
  Layer().frame.push_back(op);
}

void SetFrameSkipping(bool enabled) { Layer().frameSkipping = enabled; }

void Flip() {
  LayerState& l = Layer();
  Backend& backend = CurrentBackend();
  for (DrawOp& op : l.frame) {
    if (op.kind != DrawOp::Kind::kImage) continue;
    if (op.image->stale) {
      backend.Upload(*op.image);
      op.image->stale = false;
      ++op.image->uploads;
    }
    op.imageVersion = op.image->uploads;
  }
  const int width = backend.DrawableWidth(), height = backend.DrawableHeight();
  const PixelRect damage = l.haveShown && !l.input.exposed && l.frameSkipping
                               ? FrameDamage(l.shown, l.frame, width, height)
                               : WholeScreen(width, height);
  if (damage.Empty()) {
    backend.PresentUnchanged();
  } else {
    backend.Present(l.frame, damage);
    l.input.exposed = false;
  }
  // The picture is up: work held back so as not to delay it may begin.
  if (!l.haveShown) StartBackgroundDecoding();
  std::swap(l.shown, l.frame);
  l.haveShown = true;
  l.frame.clear();
}

Pixmap PixmapWindow(const Pixmap& pixmap, int x, int y, int w, int h) {
  return pixmap.Window(x, y, w, h);
}
void ClearPixels(Pixmap& pixmap, uint32_t argb) { pixmap.Fill(argb); }
uint32_t ReadPixel(const Pixmap& pixmap, int x, int y) { return pixmap.ReadPixel(x, y); }

void SetBorderMode(int mode) {
  Layer().screen.mode = mode;
  Layer().screen.Recompute();
}
void SetVirtualResolution(float width, float height) {
  Layer().screen.virtualW = width;
  Layer().screen.virtualH = height;
  Layer().screen.Recompute();
}
void SetScreenFocus(float x, float y) {
  Layer().screen.focusX = x;
  Layer().screen.focusY = y;
}
void SetScreenRotation(float degrees) { Layer().screen.SetRotation(degrees); }

void CanvasMouse(float& x, float& y) {
  LayerState& l = Layer();
  CurrentBackend().PumpEvents(l.input);
  float px, py;
  l.screen.FromPixels(l.input.mouseX, l.input.mouseY, px, py);
  x = px - l.draw.originX;
  y = py - l.draw.originY;
}

}  // namespace platform
