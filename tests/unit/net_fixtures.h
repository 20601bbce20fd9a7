#pragma once
// Two copies of the game in one process, for the network play tests: each copy's
// globals, platform layer state, network play, random generator and headless
// backend are swapped in while it runs. A script gives the input of every match frame as a
// person would make it, on the canvas; each copy maps it through its own view.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "net/play.h"
#include "net/session.h"
#include "platform/headless/headless_backend.h"
#include "platform/layer/layer_state.h"
#include "state/globals.h"

// What a person does in one frame: the pointer on the canvas, the left button,
// and the keys held.
struct FrameInput {
  float x = 200.0f, y = 200.0f;
  bool down = false;
  int presses = 0;
  std::vector<int> held;
};
using InputScript = std::function<FrameInput(uint32_t frame)>;

class GameCopy {
 public:
  // A copy at the menu, its frame timer running. With a session, connected to
  // another copy through it.
  explicit GameCopy(std::shared_ptr<platform::net::Session> session = nullptr);
  ~GameCopy();
  GameCopy(const GameCopy&) = delete;
  GameCopy& operator=(const GameCopy&) = delete;

  // Runs `f` with this copy's state in place.
  template <class F>
  auto With(F&& f) {
    Enter();
    struct Guard {
      GameCopy* c;
      ~Guard() { c->Leave(); }
    } guard{this};
    return f();
  }
  // One pass of the main loop: the input `script` gives for the match frame this
  // copy runs next (a match's own frame count; at the menu, none), then the pass.
  // Records the match's hash after every match frame it ran.
  void Pass(const InputScript& script);
  std::shared_ptr<platform::net::Session> session;
  // After each match frame run, in order; none for a frame a spectator ran
  // within the same pass as the next, catching up.
  std::vector<std::optional<uint32_t>> hashes;
  platform::HeadlessBackend& Backend() { return *backend_; }

 private:
  void Enter();
  void Leave();
  TGlobals globals_;
  platform::LayerState layer_;
  std::shared_ptr<platform::net::Play> play_;
  uint64_t random_ = 0;
  std::shared_ptr<platform::HeadlessBackend> backend_;
};

// Puts the person's input of one frame into the platform layer's input state,
// through the view of the copy in place.
void ApplyInput(const FrameInput& in);
// A click on canvas point (x, y) in the copy in place.
void ClickCanvas(float x, float y);
