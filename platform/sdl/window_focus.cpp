#include "platform/sdl/window_focus.h"

namespace platform::sdl {

void TakeKeyboardFocus(SDL_Window* window) {
  if (window == nullptr) return;
  // Raising asks a window manager to activate the window (it gives the focus
  // itself); setting the focus too covers a display with no window manager.
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
}

}  // namespace platform::sdl
