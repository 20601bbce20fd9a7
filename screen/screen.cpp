#include "screen/screen.h"

#include "platform/platform.h"
#include "state/globals.h"

using namespace platform;

void PollMouse() {
  mHit = MouseHit(1);
  mDown = MouseDown(1) ? 1 : 0;
  CanvasMouse(mX, mY);
}

void DoScreen() {
  // The picture only turns downwards, two degrees a frame; an upward change is a
  // jump. Reaching -360 is the same picture as 0, so the target wraps there and the
  // next frame jumps up to it invisibly.
  if (screenRot > screenTarget) screenRot -= 2;
  if (screenRot < screenTarget) screenRot = screenTarget;
  if (screenRot <= -360) screenTarget = 0;
  SetScreenRotation(static_cast<float>(screenRot));

  // F is asked only when F10 had no hit, so both in one frame toggle twice over two frames.
  if (KeyHit(kKeyF10) || KeyHit(kKeyF)) {
    borderMode = 1 - borderMode;
    SetBorderMode(ScalingMode(borderMode));
  }
}

int ScalingMode(int mode) { return mode == 0 ? kBorderWholeScale : kBorderExactFit; }

bool ScreenAtRest() { return screenRot == screenTarget; }

void StartFlip() {
  screenTarget -= 180;
  PlaySound(sfxFlip);
}
