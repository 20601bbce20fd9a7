#pragma once
// What the bare yardsticks share: the game's window and OpenGL context opened as
// the real backend opens them (the same hints, drivers, attributes, place, size,
// flags and swap interval), and a 60 Hz loop. Nothing of the game is used, so the
// difference between a yardstick and the game is the game's own.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bare {

inline volatile std::sig_atomic_t quitAsked = 0;

// The same choice of drivers as the game makes: never one that shows nothing.
inline void OfferOnlyVisibleVideoDrivers() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return;
  const bool waylandPossible =
      std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !waylandPossible) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
}

struct GameWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// Starts SDL's video and opens the window with its context current; on failure
// says why under the program's name and ends it with status 1.
inline GameWindow OpenGameWindow(const char* program) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGTERM, [](int) { quitAsked = 1; });
  std::signal(SIGINT, [](int) { quitAsked = 1; });
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  OfferOnlyVisibleVideoDrivers();
  auto fail = [program] {
    std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
    std::exit(1);
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail();
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Rect bounds{};
  SDL_GetDisplayBounds(0, &bounds);
  GameWindow w;
  w.window = SDL_CreateWindow(
      "Antipodes", bounds.x, bounds.y, bounds.w, bounds.h,
      SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w.window == nullptr) fail();
  w.context = SDL_GL_CreateContext(w.window);
  if (w.context == nullptr) fail();
  SDL_GL_SetSwapInterval(1);
  return w;
}

// Clears to the game's grey, lets `draw` add to the frame and presents, 60 times
// a second, until a quit signal or the window's close; then closes everything.
// Xvfb has no refresh for the swap to wait on: frames are held to 60 Hz here, as
// the game's pacer does, so that the program idles instead of spinning.
// `shown`, if given, is called as each swap returns.
template <typename Draw, typename Shown = void (*)()>
int RunAt60Hz(
    const GameWindow& w, Draw draw, Shown shown = [] {}) {
  const Uint64 period = SDL_GetPerformanceFrequency() / 60;
  Uint64 due = SDL_GetPerformanceCounter();
  bool running = true;
  while (running && quitAsked == 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      if (event.type == SDL_QUIT) running = false;
    glClearColor(127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    SDL_GL_SwapWindow(w.window);
    shown();
    due += period;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now)
      SDL_Delay(static_cast<Uint32>((due - now) * 1000 / SDL_GetPerformanceFrequency()));
    else
      due = now;
  }
  SDL_GL_DeleteContext(w.context);
  SDL_DestroyWindow(w.window);
  SDL_Quit();
  return 0;
}

}  // namespace bare
