// The virtual canvas as the game sets it: the scaling mode, the logical size, the
// screen rotation about its focus point, and the pointer mapped back onto it.
#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {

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

FieldMargins ScreenMargins() {
  FieldMargins m;
  Layer().screen.ShownMargins(m.left, m.top, m.right, m.bottom);
  return m;
}

void CanvasMouse(float& x, float& y) {
  LayerState& l = Layer();
  CurrentBackend().PumpEvents(l.input);
  FollowWindowSize();
  if (const FrameInputSource* source = AnsweringSource()) {
    source->Pointer(x, y);
    return;
  }
  float sx, sy, px, py;
  l.screen.WindowToPixels(l.input.mouseX, l.input.mouseY, sx, sy);
  l.screen.FromPixels(sx, sy, px, py);
  x = px - l.draw.originX;
  y = py - l.draw.originY;
}

}  // namespace platform
