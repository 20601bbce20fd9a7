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
#include "bench/bare_window.h"

int main() {
  const bare::GameWindow w = bare::OpenGameWindow("bare_square_bench");
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.window, &width, &height);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float x = static_cast<float>(width - 400) / 2.0f,
              y = static_cast<float>(height - 400) / 2.0f;
  return bare::RunAt60Hz(w, [&] {
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + 400, y);
    glVertex2f(x + 400, y + 400);
    glVertex2f(x, y + 400);
    glEnd();
  });
}
