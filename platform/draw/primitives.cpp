// The drawing primitives: each call becomes one DrawOp of the frame being drawn,
// with the drawing state of the moment and its corners placed on the screen
// through the virtual canvas.
#include <algorithm>
#include <cmath>

#include "platform/layer/layer_state.h"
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

}  // namespace platform
