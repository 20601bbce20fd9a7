/*
 * Turns the finger allowance from window units into canvas units, and measures how far a point
 * lies outside a rectangle.
 */
#include "screen/touch_reach.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

using namespace platform;

float TouchReach() {
  if (PressPointerKind() != PointerKind::kTouch) return 0.0f;
  const float unitsPerCanvas = WindowUnitsPerCanvasUnit();
  // A scale of 0 gives no reach instead of a division by zero.
  return unitsPerCanvas > 0.0f ? kTouchReachWindowUnits / unitsPerCanvas : 0.0f;
}

float DistanceToRect(float x, float y, float left, float top, float right, float bottom) {
  // With left 10, right 20 and x 23 this is max(-13, 0, 3) = 3.
  const float dx = std::max({left - x, 0.0f, x - right});
  const float dy = std::max({top - y, 0.0f, y - bottom});
  return std::hypot(dx, dy);
}
