#pragma once
// The game controllers SDL knows of, opened as they are plugged in and closed as
// they are pulled out, read into the layer's one controller state: a button is
// down while it is down on any controller, an axis reads the controller pushed
// furthest.
#include <SDL2/SDL.h>

#include <map>
#include <memory>

#include "platform/input/pad.h"

namespace platform::sdl {

class SdlPads {
 public:
  // Starts SDL's game controller support; without it every call does nothing.
  void Start();
  void Stop();
  // Applies a controller event (others are left alone); returns whether it was one.
  bool Handle(const SDL_Event& event, PadState& pad);

 private:
  struct Close {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  struct Pad {
    std::unique_ptr<SDL_GameController, Close> controller;
    PadState state;
  };
  void Merge(PadState& pad) const;

  bool started_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace platform::sdl
