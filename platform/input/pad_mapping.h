#pragma once
// The controller turned into the game's own input, once a frame: the keys it
// holds and presses, or, in the menu, the pointer and the left button. The
// layout is described in platform/input/pad.h.
#include <array>

#include "platform/input/input_state.h"

namespace platform {

// What the mapping remembers from one frame to the next.
struct PadMapping {
  std::array<bool, 256> held{};        // keys the sticks and triggers held last frame
  float carryX = 0.0f, carryY = 0.0f;  // the pointer's movement short of a whole window unit
};

struct PadView {
  bool pointing = false;       // the controller drives the pointer (the menu)
  float windowPerUnit = 1.0f;  // window units per canvas unit
  float windowW = 0.0f, windowH = 0.0f;
};

// Consumes the controller's presses in `in.pad` and sets the keys, hits, typed
// characters, pointer and button they stand for. Returns whether it moved the
// pointer.
bool ApplyPad(PadMapping& mapping, const PadView& view, InputState& in);

}  // namespace platform
