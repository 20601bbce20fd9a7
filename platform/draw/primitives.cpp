// The drawing primitives: each call becomes one DrawOp of the frame being drawn,
// with the drawing state of the moment and its corners placed on the screen
// through the virtual canvas.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The frame keeps its storage from one frame to the next, so it grows only in the
// first frames: out of the way of the drawing.
[[gnu::noinline]] void MakeRoom(std::vector<DrawOp>& ops) {
  ops.reserve(std::max<size_t>(256, 2 * ops.capacity()));
}

// A new primitive at the end of the frame, in the drawing state of the moment.
// It is made in place: a still picture draws the same few hundred primitives
// every frame, and copying each one into the frame cost more than drawing it.
[[gnu::always_inline]] inline DrawOp& StateOp(LayerState& l, DrawOp::Kind kind) {
  if (l.frame.size() == l.frame.capacity()) MakeRoom(l.frame);
  DrawOp& op = l.frame.emplace_back();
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

// Called with each primitive once it is complete: while the frame so far draws
// what the frame on the screen drew, the new one is compared with its
// counterpart there at once, while it is at hand.
[[gnu::always_inline]] inline void CompareWithShown(LayerState& l) {
  const size_t i = l.frame.size() - 1;
  if (l.sameAsShown == i && i < l.shown.size() && l.frame.back().SameDrawing(l.shown[i]))
    l.sameAsShown = i + 1;
}

// The cosine and sine of a turn, kept for the angle asked last: a frame's
// primitives nearly all share one (the drawing rotation less the screen's), and
// the same angle always gives the same two values.
struct Turn {
  uint32_t angleBits = 0;  // the float 0.0
  float c = 1.0f, s = 0.0f;
};

void CosSin(float degrees, float& c, float& s) {
  static Turn last;
  uint32_t bits;
  std::memcpy(&bits, &degrees, sizeof bits);
  if (bits != last.angleBits) {
    const double theta = static_cast<double>(degrees) * M_PI / 180.0;
    last.angleBits = bits;
    last.c = static_cast<float>(std::cos(theta));
    last.s = static_cast<float>(std::sin(theta));
  }
  c = last.c;
  s = last.s;
}

// Places the offsets (dx, dy) of a shape around its anchor (x, y), turned by the
// drawing rotation less the screen rotation and scaled by the drawing scale.
[[gnu::always_inline]] inline void PlaceCorners(const LayerState& l, DrawOp& op, float x, float y,
                                                const float (&dx)[4], const float (&dy)[4]) {
  float ax, ay;
  l.screen.ToPixels(x + l.draw.originX, y + l.draw.originY, ax, ay);
  float c, s;
  CosSin(l.draw.rotation - l.screen.rotation, c, s);
  const float k = l.screen.scale;
  for (int i = 0; i < 4; ++i) {
    const float ox = dx[i] * l.draw.scaleX;
    const float oy = dy[i] * l.draw.scaleY;
    op.corners[2 * i] = ax + (ox * c - oy * s) * k;
    op.corners[2 * i + 1] = ay + (ox * s + oy * c) * k;
  }
}

}  // namespace

void Cls() {
  const DrawState& d = Layer().draw;
  DrawOp op;
  op.kind = DrawOp::Kind::kClear;
  op.red = d.clsRed;
  op.green = d.clsGreen;
  op.blue = d.clsBlue;
  // Clearing covers everything drawn before it, so the frame starts afresh.
  LayerState& l = Layer();
  l.frame.clear();
  l.sameAsShown = 0;
  l.frame.push_back(op);
  CompareWithShown(l);
}

void DrawImage(const ImagePtr& image, float x, float y, int frame) {
  if (!image || image->cellWidth <= 0 || image->cellHeight <= 0) return;
  LayerState& l = Layer();
  DrawOp& op = StateOp(l, DrawOp::Kind::kImage);
  op.image = image;
  op.frame = frame;
  op.x = x;
  op.y = y;
  const float w = static_cast<float>(image->cellWidth);
  const float h = static_cast<float>(image->cellHeight);
  const float hx = image->handleX, hy = image->handleY;
  const float dx[4] = {-hx, w - hx, w - hx, -hx};
  const float dy[4] = {-hy, -hy, h - hy, h - hy};
  PlaceCorners(l, op, x, y, dx, dy);
  // Cells run left to right and wrap to the next row of cells.
  const int perRow = std::max(1, image->pixels.Width() / image->cellWidth);
  const int cell = image->firstCell + frame;
  const float u0 = static_cast<float>((cell % perRow) * image->cellWidth);
  const float v0 = static_cast<float>((cell / perRow) * image->cellHeight);
  op.texels = {u0, v0, u0 + w, v0, u0 + w, v0 + h, u0, v0 + h};
  CompareWithShown(l);
}

void DrawRect(float x, float y, float w, float h) {
  LayerState& l = Layer();
  DrawOp& op = StateOp(l, DrawOp::Kind::kRect);
  op.x = x;
  op.y = y;
  op.w = w;
  op.h = h;
  const float dx[4] = {0, w, w, 0};
  const float dy[4] = {0, 0, h, h};
  PlaceCorners(l, op, x, y, dx, dy);
  CompareWithShown(l);
}

void DrawLine(float x0, float y0, float x1, float y1) {
  LayerState& l = Layer();
  DrawOp& op = StateOp(l, DrawOp::Kind::kLine);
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
  CompareWithShown(l);
}

}  // namespace platform
