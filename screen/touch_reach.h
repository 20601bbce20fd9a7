#pragma once
// The room a finger gets around the game's buttons. A fingertip hides what it
// touches: a tap that lands outside every button counts for the nearest one
// whose edge lies within kTouchReachWindowUnits of it (CSS pixels in a browser,
// half the 44 recommended for a finger's target), and the aim marker can be
// taken from as far. A mouse or a pen keeps each button's exact rectangle.

inline constexpr float kTouchReachWindowUnits = 22.0f;

// How far outside a button the latest press may land and still count for it,
// in canvas units at the canvas's present scale: 0 unless a finger made it.
float TouchReach();

// The distance from (x, y) to the rectangle from (left, top) to (right,
// bottom): 0 inside it or on its edge.
float DistanceToRect(float x, float y, float left, float top, float right, float bottom);
