// Polled input: every query first reads the system's pending events.
#include <algorithm>

#include "platform/canvas/virtual_screen.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {
namespace {
InputState& Pumped() { return PumpedInput(); }
bool ValidKey(int key) { return key > 0 && key < 256; }
}  // namespace

int KeyHit(int key) {
  InputState& in = Pumped();
  if (!ValidKey(key)) return 0;
  // Only the menu asks for the colour-scheme digits: while it does, a game
  // controller drives the pointer instead of the match's keys (platform/input/pad.h).
  if (key >= kKey0 && key <= kKey0 + 9) Layer().padPointsThisFrame = true;
  // While a frame input source answers, Space is its; this machine's own
  // presses are used up by the answer they went into.
  if (FrameInputSource* source = AnsweringSource(); source && key == kKeySpace) {
    const int hits = source->TakeSpaceHits();
    if (source->FromThisMachine()) in.keyHits[key] = std::max(0, in.keyHits[key] - hits);
    return hits;
  }
  const int hits = in.keyHits[key];
  in.keyHits[key] = 0;
  return hits;
}

bool KeyDown(int key) {
  InputState& in = Pumped();
  if (const FrameInputSource* source = AnsweringSource()) {
    bool held;
    if (source->KeyHeld(key, held)) return held;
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
  if (FrameInputSource* source = AnsweringSource()) return source->TakeButtonHits();
  const int hits = in.mouseHits;
  in.mouseHits = 0;
  return hits;
}

bool MouseDown(int button) {
  InputState& in = Pumped();
  if (const FrameInputSource* source = AnsweringSource())
    return button == 1 && source->ButtonDown();
  return button == 1 && in.ButtonHeld();
}

void FlushKeys() { Pumped().FlushKeys(); }

PointerKind PressPointerKind() {
  const InputState& in = Pumped();
  // A frame answered from elsewhere (the other copy's record) says nothing of
  // what made its presses: they count as a mouse's on both copies alike.
  if (AnsweringSource() != nullptr) return PointerKind::kMouse;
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
