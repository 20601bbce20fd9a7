#pragma once
// What the system's events have told us about the keyboard, the mouse and the
// quit request. Backends write it; the polled-input functions read and clear it.
#include <array>
#include <deque>

#include "platform/input/pad.h"
#include "platform/input/pointer.h"

namespace platform {

struct InputState {
  std::array<int, 256> keyHits{};  // presses since that key was last asked for
  std::array<bool, 256> keyDown{};
  std::deque<int> chars;  // typed characters, oldest first
  int mouseHits = 0;      // left-button presses since last asked
  bool mouseDown = false;
  float mouseX = 0.0f, mouseY = 0.0f;           // pointer in window coordinates
  PointerKind pressKind = PointerKind::kMouse;  // what made the latest press
  bool quitRequested = false;
  bool exposed = true;                 // the window must be drawn again in full
  PadState pad;                        // game controllers, all of them together
  std::array<bool, 256> padKeyDown{};  // keys the controller holds, beside the keyboard's
  bool padMouseDown = false;           // the left button, held on the controller
  // Keys the page around the game holds down for the player (its help button):
  // a state of the page's own, so flushing the keys leaves it as it is.
  std::array<bool, 256> pageKeyDown{};

  void Press(int code) {
    if (code <= 0 || code > 255) return;
    if (!keyDown[code]) ++keyHits[code];  // auto-repeats are not presses
    keyDown[code] = true;
  }
  // Held on the keyboard, on a controller or by the page.
  bool Held(int code) const { return keyDown[code] || padKeyDown[code] || pageKeyDown[code]; }
  bool ButtonHeld() const { return mouseDown || padMouseDown; }
  void Release(int code) {
    if (code > 0 && code <= 255) keyDown[code] = false;
  }
  void FlushKeys() {
    keyHits.fill(0);
    keyDown.fill(false);
    padKeyDown.fill(false);
    chars.clear();
  }
  void FlushMouse() {
    mouseHits = 0;
    mouseDown = false;
    padMouseDown = false;
  }
};

}  // namespace platform
