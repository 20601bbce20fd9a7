#pragma once
// Shows only the changed part of a frame. A software renderer pays for every
// pixel it clears, draws and copies to the window, so where the driver can copy
// a rectangle of the back buffer to the window (X11 with Mesa's software
// renderer), the back buffer is kept as the last full picture and each frame is
// drawn and shown only inside its damage. Elsewhere frames are swapped whole.
#include <SDL2/SDL.h>

#include <memory>

#include "platform/draw/damage.h"

namespace platform::sdl {

class SubBufferPresent {
 public:
  SubBufferPresent();
  ~SubBufferPresent();
  SubBufferPresent(const SubBufferPresent&) = delete;
  SubBufferPresent& operator=(const SubBufferPresent&) = delete;

  // With the window's context current; afterwards Active() says whether frames
  // are shown by copying rectangles instead of by swapping.
  void Init(SDL_Window* window);
  void Reset();
  bool Active() const;
  // Copies `rect` (drawable pixels, y down) of the back buffer to the window.
  void Show(const PixelRect& rect, int drawableHeight);

 private:
  struct Target;
  std::unique_ptr<Target> target_;
};

}  // namespace platform::sdl
