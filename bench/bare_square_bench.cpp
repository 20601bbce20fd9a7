// The yardstick for the game's CPU use: a bare SDL2 program that redraws the
// whole screen every frame, the least a program that shows something moving
// does. It opens the window and OpenGL context as the real backend does, then 60
// times a second clears the screen to grey and draws one white 400 x 400 square
// in the middle (the size of the game's playfield at whole-number scale), and
// presents, until it is asked to quit (SIGTERM, SIGINT or the window's close).
//
// scripts/measure_cpu.sh measures it beside the game; by hand:
//
//   xvfb-run -s '-screen 0 1024x768x24' BUILD/bench/bare_square_bench
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t quitAsked = 0;
void OnQuitSignal(int) { quitAsked = 1; }

}  // namespace

int main() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGTERM, OnQuitSignal);
  std::signal(SIGINT, OnQuitSignal);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_square_bench: %s\n", SDL_GetError());
    return 1;
  }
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
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "bare_square_bench: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // Xvfb has no refresh for the swap to wait on: hold frames to 60 Hz here.
  const Uint64 period = SDL_GetPerformanceFrequency() / 60;
  Uint64 due = SDL_GetPerformanceCounter();
  bool running = true;
  while (running && quitAsked == 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      if (event.type == SDL_QUIT) running = false;
    glClearColor(127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const float x = static_cast<float>(w - 400) / 2.0f, y = static_cast<float>(h - 400) / 2.0f;
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + 400, y);
    glVertex2f(x + 400, y + 400);
    glVertex2f(x, y + 400);
    glEnd();
    SDL_GL_SwapWindow(window);
    due += period;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now)
      SDL_Delay(static_cast<Uint32>((due - now) * 1000 / SDL_GetPerformanceFrequency()));
    else
      due = now;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
