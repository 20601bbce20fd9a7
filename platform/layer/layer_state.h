#pragma once
// The platform layer's own state, shared by its source files. Not for game code.
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/canvas/virtual_screen.h"
#include "platform/draw/draw_op.h"
#include "platform/input/frame_source.h"
#include "platform/input/input_state.h"
#include "platform/input/pad_mapping.h"

namespace platform {

struct DrawState {
  int red = 255, green = 255, blue = 255;
  float alpha = 1.0f;
  int blend = 3;
  float rotation = 0.0f;
  float scaleX = 1.0f, scaleY = 1.0f;
  float originX = 0.0f, originY = 0.0f;
  int clsRed = 0, clsGreen = 0, clsBlue = 0;
};

struct LayerState {
  DrawState draw;
  VirtualScreen screen;
  InputState input;
  std::vector<DrawOp> frame;  // the frame being drawn
  std::vector<DrawOp> shown;  // the frame on the screen
  // How many of the frame's first primitives, as drawn so far, draw what those
  // at the same places in `shown` drew (their images' versions are compared when
  // the frame is shown): a frame drawn as the one on the screen is then known to
  // be the same without a second pass over both.
  size_t sameAsShown = 0;
  bool haveShown = false;
  bool frameSkipping = true;
  bool displayOpen = false;
  std::shared_ptr<FrameInputSource> frameSource;  // platform/input/frame_source.h
  std::function<void()> frameHook;                // platform/layer/frame_hook.h
  PadMapping pad;
  bool padPointsThisFrame = false;  // the game asked for the colour-scheme digits
};

// Inline: every drawing call asks for it.
inline LayerState& Layer() {
  static LayerState state;
  return state;
}

// Re-maps the canvas when the backend's drawable or window has changed size (a
// resize, a switch between window and full screen, a move to a denser screen).
// Returns whether anything changed; the next frame is then drawn whole.
bool FollowWindowSize();

// The installed frame input source while it answers, else nullptr.
FrameInputSource* AnsweringSource();
// Runs the per-frame hook, if one is installed.
void RunFrameHook();

}  // namespace platform
