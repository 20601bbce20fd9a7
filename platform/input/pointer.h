#pragma once
// What pressed the left button: a finger covers far more of the screen than a
// mouse's hot spot, so the game's buttons give a touch some room around them.
namespace platform {

// A pen points as finely as a mouse and counts as one.
enum class PointerKind { kMouse, kTouch };

}  // namespace platform
