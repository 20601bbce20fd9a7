#pragma once
// The mapping of the fixed logical canvas onto the screen: a scale, margins that
// centre the canvas, and a rotation of the whole picture about a focus point.
// ToPixels and FromPixels are exact inverses of each other.
namespace platform {

inline constexpr int kBorderWholeScale = 4;  // largest whole-number scale that fits
inline constexpr int kBorderExactFit = 2;    // the shorter side filled exactly

struct VirtualScreen {
  float screenW = 400.0f, screenH = 400.0f;    // drawable pixels
  float windowW = 400.0f, windowH = 400.0f;    // window coordinates of the pointer
  float virtualW = 400.0f, virtualH = 400.0f;  // canvas units
  int mode = kBorderWholeScale;
  float scale = 1.0f;                    // pixels per canvas unit
  float marginX = 0.0f, marginY = 0.0f;  // screen corner to canvas corner, in units
  float rotation = 0.0f, cosR = 1.0f, sinR = 0.0f;
  float focusX = 0.0f, focusY = 0.0f;

  void Recompute();
  // How far the screen reaches past each edge of the virtual canvas, in canvas
  // units, by the screen's own edges (the picture's turn does not move them);
  // 0 where the canvas meets or passes the screen's edge.
  void ShownMargins(float& left, float& top, float& right, float& bottom) const;
  void SetRotation(float degrees);

  // A position with the drawing origin already added, to drawable pixels.
  void ToPixels(float px, float py, float& sx, float& sy) const {
    const float rx = px * cosR + py * sinR;
    const float ry = -px * sinR + py * cosR;
    sx = (rx + focusX + marginX) * scale;
    sy = (ry + focusY + marginY) * scale;
  }
  // Drawable pixels back to a position with the origin still added.
  void FromPixels(float sx, float sy, float& px, float& py) const;
  // A pointer position in window coordinates to drawable pixels: on a
  // high-density screen one window unit covers several physical pixels.
  void WindowToPixels(float wx, float wy, float& sx, float& sy) const;
  // Drawable pixels to window coordinates, the inverse of WindowToPixels.
  void PixelsToWindow(float sx, float sy, float& wx, float& wy) const;
};

}  // namespace platform
