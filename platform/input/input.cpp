// Polled input: every query first reads the system's pending events.
#include <algorithm>
#include <utility>

#include "platform/layer/layer_state.h"
#include "platform/canvas/virtual_screen.h"
#include "net/net_play.h"
#include "platform/platform.h"

namespace platform {
namespace {
InputState& Pumped() {
  LayerState& l = Layer();
  CurrentBackend().PumpEvents(l.input);
  return l.input;
}
bool ValidKey(int key) { return key > 0 && key < 256; }
}  // namespace

int KeyHit(int key) {
  InputState& in = Pumped();
  if (!ValidKey(key)) return 0;
  // Only the menu asks for the colour-scheme digits: while it does, a game
  // controller drives the pointer instead of the match's keys (platform/input/pad.h).
  if (key >= kKey0 && key <= kKey0 + 9) Layer().padPointsThisFrame = true;
  // In a networked frame Space is the frame record's; the local player's own
  // presses are used up by the record they went into.
  if (net::InputRecord* r = MatchInput(); r && key == kKeySpace) {
    const int hits = std::exchange(r->spaceHits, 0);
    if (!NetInputIsRemote()) in.keyHits[key] = std::max(0, in.keyHits[key] - hits);
    return hits;
  }
  const int hits = in.keyHits[key];
  in.keyHits[key] = 0;
  return hits;
}

bool KeyDown(int key) {
  InputState& in = Pumped();
  if (const net::InputRecord* r = MatchInput()) {
    const int bit = net::MatchKeyBit(key);
    if (bit >= 0) return (r->keysDown >> bit & 1) != 0;
  }
  return ValidKey(key) && in.Held(key);
}

int GetChar() {
  InputState& in = Pumped();
  if (in.chars.empty()) return 0;
  const int c = in.chars.front();
  in.chars.pop_front();
  return c;
}

int MouseHit(int button) {
  InputState& in = Pumped();
  if (button != 1) return 0;
  if (net::InputRecord* r = MatchInput()) return std::exchange(r->mouseHits, 0);
  const int hits = in.mouseHits;
  in.mouseHits = 0;
  return hits;
}

bool MouseDown(int button) {
  InputState& in = Pumped();
  if (const net::InputRecord* r = MatchInput()) return button == 1 && r->mouseDown;
  return button == 1 && in.ButtonHeld();
}

void FlushKeys() { Pumped().FlushKeys(); }

PointerKind PressPointerKind() {
  const InputState& in = Pumped();
  if (MatchInput() != nullptr) return PointerKind::kMouse;
  return in.pressKind;
}

float WindowUnitsPerCanvasUnit() {
  const VirtualScreen& s = Layer().screen;
  return s.screenW > 0.0f ? s.scale * (s.windowW / s.screenW) : s.scale;
}

bool CoarsePrimaryPointer() { return CurrentBackend().CoarsePrimaryPointer(); }

bool AppTerminate() {
  InputState& in = Pumped();
  const bool quit = in.quitRequested;
  in.quitRequested = false;
  return quit;
}

}  // namespace platform
