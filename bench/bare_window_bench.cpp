// The yardstick for the game's start-up: the least a program can do to show a
// frame in the game's window. It opens the window and OpenGL context exactly as
// the real backend does (the same hints, attributes, place, size and flags, swap
// interval 1), then clears to the game's grey and presents, 60 times a second,
// until it is asked to quit (SIGTERM, SIGINT or the window's close).
//
// scripts/measure_startup.sh times it beside the game; by hand:
//
//   xvfb-run -s '-screen 0 1024x768x24' BUILD/bench/bare_window_bench
//
// Nothing of the game is used, not even its renderer: the difference between the
// two figures is what the game does of its own before its first frame.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile std::sig_atomic_t quitAsked = 0;
void OnQuitSignal(int) { quitAsked = 1; }

// The same choice of drivers as the game makes: never one that shows nothing.
void OfferOnlyVisibleVideoDrivers() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return;
  const bool waylandPossible = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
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

}  // namespace

int main() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGTERM, OnQuitSignal);
  std::signal(SIGINT, OnQuitSignal);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  OfferOnlyVisibleVideoDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window_bench: %s\n", SDL_GetError());
    return 1;
  }
  SDL_DisplayMode mode{};
  SDL_GetDesktopDisplayMode(0, &mode);

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Rect bounds{};
  SDL_GetDisplayBounds(0, &bounds);
  SDL_Window* window = SDL_CreateWindow("Antipodes", bounds.x, bounds.y, bounds.w, bounds.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    std::fprintf(stderr, "bare_window_bench: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::fprintf(stderr, "bare_window_bench: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  SDL_StartTextInput();
  SDL_WarpMouseInWindow(window, mode.w / 2, mode.h / 2);

  // Xvfb has no refresh for the swap to wait on: hold frames to 60 Hz here, as the
  // game's pacer does, so that the program idles instead of spinning.
  const Uint64 period = SDL_GetPerformanceFrequency() / 60;
  Uint64 due = SDL_GetPerformanceCounter();
  bool running = true;
  while (running && quitAsked == 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      if (event.type == SDL_QUIT) running = false;
    glClearColor(127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    due += period;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / SDL_GetPerformanceFrequency()));
    else due = now;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
