#pragma once
// The game's window in its two forms, switched with F11: full screen at the
// desktop's size (how the game starts), or a square window the player can resize.
#include <SDL2/SDL.h>

namespace platform::sdl {

// The side of the square window: 800, or the largest square that fits the
// usable part of the desktop, whichever is smaller.
int WindowedSide(int usableW, int usableH);

void ShowAsWindow(SDL_Window* window);
// Once the window manager has framed the new window (its borders are known),
// shrinks it so that the square and its frame fit the desktop. Returns whether
// the borders were known, so that it need not be asked again.
bool FitFrameInsideDesktop(SDL_Window* window);
void ShowFullScreen(SDL_Window* window);

}  // namespace platform::sdl
