/*
 * Sizes and places an existing window for either of its two forms. ShowAsWindow has to choose a
 * side before the borders are known, so FitFrameInsideDesktop is to be called afterwards until it
 * returns true, and corrects the size once.
 */
#include "platform/sdl/window_mode.h"

#include <algorithm>

namespace platform::sdl {

namespace {
constexpr int kWindowedSide = 800;
}  // namespace

// A usable area of 1366 by 728 gives 728. The floor of 1 keeps the size valid when borders leave
// no room.
int WindowedSide(int usableW, int usableH) {
  return std::max(1, std::min({kWindowedSide, usableW, usableH}));
}

void ShowAsWindow(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowResizable(window, SDL_TRUE);
  // SDL answers with a negative number on failure; the first display is used then.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  // These values stand if the query below fails, which gives the full 800.
  SDL_Rect usable{0, 0, kWindowedSide, kWindowedSide};
  SDL_GetDisplayUsableBounds(display, &usable);
  const int side = WindowedSide(usable.w, usable.h);
  SDL_SetWindowSize(window, side, side);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

bool FitFrameInsideDesktop(SDL_Window* window) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
    return true;                                       // never known
  if (top + left + bottom + right == 0) return false;  // not framed yet
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return true;
  const int side = WindowedSide(usable.w - left - right, usable.h - top - bottom);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // Only ever shrinks. With 1366 by 728 usable, side borders of 1, a top of 30 and a bottom of 1,
  // the side is 697, so a window of 728 is resized and one of 600 is left alone.
  if (side < w || side < h) {
    SDL_SetWindowSize(window, side, side);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  return true;
}

void ShowFullScreen(SDL_Window* window) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect bounds{};
  // Without a window manager the full-screen flag alone leaves the window at its
  // size: give it the display's place and size first, as at start-up.
  if (SDL_GetDisplayBounds(display, &bounds) == 0) {
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
  }
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace platform::sdl
