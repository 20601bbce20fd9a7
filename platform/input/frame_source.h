#pragma once
// The one seam through which a frame's input may come from elsewhere than this
// machine's devices (another copy of the game, over the network). While the
// installed source answers, the queries a match reads take its answers: the left
// button (MouseHit, MouseDown), the pointer on the canvas (CanvasMouse), the keys
// the source answers for (KeyDown), Space's presses (KeyHit) and the timer's
// ticks (TimerTicks). Every other query and every other key stays this machine's.
#include <memory>

#include "platform/input/input_state.h"

namespace platform {

class FrameInputSource {
 public:
  virtual ~FrameInputSource() = default;
  // Whether the frame's input comes from here now. The layer asks the calls
  // below only while it does.
  virtual bool Answering() const = 0;
  // Whether the answers are this machine's own input, read at the frame's start:
  // then the presses they hold are used up here too.
  virtual bool FromThisMachine() const = 0;
  virtual void Pointer(float& x, float& y) const = 0;  // canvas units
  virtual bool ButtonDown() const = 0;
  virtual int TakeButtonHits() = 0;  // left-button presses, taken once
  virtual int TakeSpaceHits() = 0;   // Space presses, taken once
  // For a key the source answers for: true, with whether it is held in `held`.
  virtual bool KeyHeld(int key, bool& held) const = 0;
  virtual int Ticks() const = 0;  // the timer's ticks for this frame
};

// The source the layer asks from now on (nullptr: none, the devices answer).
void InstallFrameInputSource(std::shared_ptr<FrameInputSource> source);

// This machine's own input, its pending events read: what a source reads to
// send elsewhere.
InputState& PumpedInput();

}  // namespace platform
