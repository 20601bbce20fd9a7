#include "platform/input/pad_mapping.h"

#include <algorithm>
#include <cmath>

#include "platform/input/keys.h"

namespace platform {
namespace {

constexpr float kDeadZone = 0.25f;  // a resting stick reads up to about this
constexpr float kWalkTilt = 0.5f;   // a stick tilted this far walks
constexpr float kFullTilt = 0.9f;   // pushed fully: the coarse aim steps
constexpr float kTriggerPull = 0.5f;
// Pointer speed in canvas units a frame: a fully pushed stick crosses the
// canvas in a little over a second; the d-pad creeps, to land on a small plate.
constexpr float kStickSpeed = 6.0f;
constexpr float kPadStep = 1.0f;

// A stick's reading past the dead zone, 0..1 with its sign, squared so that a
// small tilt moves the pointer slowly.
float Deflection(float v) {
  const float a = std::fabs(v);
  if (a <= kDeadZone) return 0.0f;
  const float t = std::min(1.0f, (a - kDeadZone) / (1.0f - kDeadZone));
  return std::copysign(t * t, v);
}

float Larger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

// Moves one pointer coordinate by `units` window units, keeping it on whole
// window units (where the system's pointer can be put) and inside the window.
float Step(float position, float units, float& carry, float size) {
  const float target = position + carry + units;
  float whole = std::floor(target);
  carry = target - whole;
  const float last = std::max(0.0f, size - 1.0f);
  if (whole < 0.0f || whole > last) {
    whole = std::clamp(whole, 0.0f, last);
    carry = 0.0f;
  }
  return whole;
}

}  // namespace

bool ApplyPad(PadMapping& m, const PadView& view, InputState& in) {
  const PadState& pad = in.pad;
  std::array<int, kPadButtonCount> presses = pad.presses;
  in.pad.presses.fill(0);
  const auto& down = pad.down;
  const auto& axis = pad.axes;

  // Start shortens the intro, which waits for a typed character.
  for (int i = 0; i < presses[kPadStart]; ++i) in.chars.push_back(' ');

  std::array<bool, 256> held{};
  // Fire, flip and leave are pressed keys: every press counts, even one that
  // came and went between two frames.
  auto button = [&](int b, int key) {
    if (down[b]) held[key] = true;
    in.keyHits[key] += presses[b];
  };
  button(kPadY, kKeyEnter);

  bool moved = false;
  if (view.pointing) {
    in.padMouseDown = down[kPadA];
    in.mouseHits += presses[kPadA];
    float dx = kStickSpeed * Deflection(Larger(axis[kPadLeftX], axis[kPadRightX]));
    float dy = kStickSpeed * Deflection(Larger(axis[kPadLeftY], axis[kPadRightY]));
    if (down[kPadLeft]) dx -= kPadStep;
    if (down[kPadRight]) dx += kPadStep;
    if (down[kPadUp]) dy -= kPadStep;
    if (down[kPadDown]) dy += kPadStep;
    if (dx != 0.0f || dy != 0.0f) {
      const float x = Step(in.mouseX, dx * view.windowPerUnit, m.carryX, view.windowW);
      const float y = Step(in.mouseY, dy * view.windowPerUnit, m.carryY, view.windowH);
      moved = x != in.mouseX || y != in.mouseY;
      in.mouseX = x;
      in.mouseY = y;
    }
  } else {
    in.padMouseDown = false;
    button(kPadA, kKeySpace);
    button(kPadB, kKeyEscape);
    button(kPadBack, kKeyEscape);
    if (down[kPadLeftShoulder]) held[kKeyV] = true;
    if (down[kPadRightShoulder]) held[kKeyB] = true;
    const float walk = axis[kPadLeftX];
    if (walk < -kWalkTilt || down[kPadLeft]) held[kKeyLeft] = true;
    if (walk > kWalkTilt || down[kPadRight]) held[kKeyRight] = true;
    const float aim = axis[kPadRightX];
    if (aim < -kFullTilt)
      held[kKeyC] = true;
    else if (aim < -kDeadZone)
      held[kKeyV] = true;
    if (aim > kFullTilt)
      held[kKeyN] = true;
    else if (aim > kDeadZone)
      held[kKeyB] = true;
    if (axis[kPadRightTrigger] > kTriggerPull) held[kKeyT] = true;
    if (axis[kPadLeftTrigger] > kTriggerPull) held[kKeyG] = true;
  }

  // A key the controller starts holding is pressed, as a key would be.
  for (int key : {kKeyLeft, kKeyRight, kKeyC, kKeyV, kKeyB, kKeyN, kKeyT, kKeyG})
    if (held[key] && !m.held[key]) ++in.keyHits[key];
  m.held = held;
  in.padKeyDown = held;
  return moved;
}

}  // namespace platform
