// The drawing state: colour, alpha, blend, rotation, scale, origin and clear
// colour, kept until changed and copied into every primitive drawn under it.
#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {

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

}  // namespace platform
