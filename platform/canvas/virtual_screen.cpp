#include "platform/canvas/virtual_screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

void VirtualScreen::Recompute() {
  float s = std::min(screenW / virtualW, screenH / virtualH);
  if (mode & kBorderWholeScale) s = std::max(std::floor(s), 1.0f);
  scale = s;
  // The whole screen in canvas units.
  const float extentW = screenW / s;
  const float extentH = screenH / s;
  marginX = (extentW - virtualW) * 0.5f;
  marginY = (extentH - virtualH) * 0.5f;
  if (mode & kBorderWholeScale) {
    marginX = std::floor(marginX);
    marginY = std::floor(marginY);
  }
}

// The whole-number scale may leave one pixel more on the right or at the bottom.
void VirtualScreen::ShownMargins(float& left, float& top, float& right, float& bottom) const {
  left = std::max(marginX, 0.0f);
  top = std::max(marginY, 0.0f);
  right = std::max(screenW / scale - virtualW - marginX, 0.0f);
  bottom = std::max(screenH / scale - virtualH - marginY, 0.0f);
}

void VirtualScreen::SetRotation(float degrees) {
  rotation = degrees;
  const double r = static_cast<double>(degrees) * M_PI / 180.0;
  cosR = static_cast<float>(std::cos(r));
  sinR = static_cast<float>(std::sin(r));
}

void VirtualScreen::FromPixels(float sx, float sy, float& px, float& py) const {
  const float ux = sx / scale - marginX - focusX;
  const float uy = sy / scale - marginY - focusY;
  px = ux * cosR - uy * sinR;
  py = ux * sinR + uy * cosR;
}

// Where the window and the drawable are the same size both ratios are exactly 1.
void VirtualScreen::WindowToPixels(float wx, float wy, float& sx, float& sy) const {
  sx = windowW > 0.0f ? wx * (screenW / windowW) : wx;
  sy = windowH > 0.0f ? wy * (screenH / windowH) : wy;
}

void VirtualScreen::PixelsToWindow(float sx, float sy, float& wx, float& wy) const {
  wx = screenW > 0.0f ? sx * (windowW / screenW) : sx;
  wy = screenH > 0.0f ? sy * (windowH / screenH) : sy;
}

}  // namespace platform
