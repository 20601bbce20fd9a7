#pragma once
// The keyboard goes back to the game's window whenever the window is shown again
// (mapped after an unmap, restored after a minimise). Without a window manager X
// gives the focus to no window at all once the focused one is unmapped, and no
// one gives it back; a window manager may restore the window but hand it the
// focus a moment later, or not at all.
#include <SDL2/SDL.h>

namespace platform::sdl {

// Raises the window and asks for the keyboard focus; for a window that has just
// been shown (SDL_WINDOWEVENT_SHOWN or _RESTORED), so that it is viewable.
void TakeKeyboardFocus(SDL_Window* window);

}  // namespace platform::sdl
