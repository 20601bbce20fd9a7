#pragma once
// The game's orientation state on top of the virtual canvas, and the pointer.

// Fills mHit, mDown, mX, mY; once per frame, right after the timer's wait.
void PollMouse();
// One step of the flip animation, the rotation handed to the canvas, and the
// scaling-mode keys; once per frame after the clear, before any drawing.
void DoScreen();
// The canvas's scaling mode for a value of borderMode (0: whole-number scale, 1:
// exact fit), as SetBorderMode takes it.
int ScalingMode(int borderMode);
// True while no flip is in progress (a new one may be requested).
bool ScreenAtRest();
// Starts a half turn: subtracts 180 from screenTarget and plays the flip sound.
// Callers check ScreenAtRest() first, in the order their own rules give.
void StartFlip();
