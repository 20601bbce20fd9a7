// The yardstick for the game's turning picture: a bare SDL2 program that draws
// what the screen's turn costs a software renderer and nothing else. It opens the
// window and OpenGL context as the real backend does, then 60 times a second
// clears the whole screen, draws one textured square the size of the game's
// playfield at whole-number scale (800 x 800 at 1920 x 1080), blended and turned
// two degrees further each frame, as the game's picture turns, and swaps the
// whole window. It notes when each swap returned and, asked to quit
// (SIGTERM, SIGINT), prints the intervals after the first second (whose first
// frame waits for the driver's shader compiler): the longest, how many were over
// two ticks, and a histogram. Run beside the game under the same load, it tells the
// machine's delays from the game's own.
//
//   xvfb-run -s '-screen 0 1920x1080x24' BUILD/bench/bare_turn_bench
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bare_window.h"

int main() {
  const bare::GameWindow w = bare::OpenGameWindow("bare_turn_bench");
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.window, &width, &height);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);

  // A 400 x 400 picture of two colours, as the terrain is, drawn at the scale
  // the game would choose.
  constexpr int kSide = 400;
  std::vector<uint32_t> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      pixels[y * kSide + x] = ((x / 7 + y / 5) % 3 == 0) ? 0xFF000000u : 0xFFFFFFFFu;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               pixels.data());
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const int scale = std::max(1, std::min(width, height) / kSide);
  const float half = static_cast<float>(kSide * scale) / 2.0f;

  std::vector<double> intervalsMs;
  constexpr size_t kSettling = 60;  // the first second's intervals are not counted
  size_t frames = 0;
  Uint64 last = 0;
  float degrees = 0.0f;
  // As the game's figures do, a frame counts as shown when its swap returns.
  auto shown = [&] {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (++frames > kSettling)
      intervalsMs.push_back(static_cast<double>(now - last) * 1000.0 /
                            static_cast<double>(SDL_GetPerformanceFrequency()));
    last = now;
  };
  const int status = bare::RunAt60Hz(
      w,
      [&] {
        degrees -= 2.0f;
        glLoadIdentity();
        glTranslatef(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f, 0.0f);
        glRotatef(degrees, 0.0f, 0.0f, 1.0f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-half, -half);
        glTexCoord2f(1, 0);
        glVertex2f(half, -half);
        glTexCoord2f(1, 1);
        glVertex2f(half, half);
        glTexCoord2f(0, 1);
        glVertex2f(-half, half);
        glEnd();
      },
      shown);

  constexpr double kTwoTicksMs = 2000.0 / 60.0;
  const double longest =
      intervalsMs.empty() ? 0.0 : *std::max_element(intervalsMs.begin(), intervalsMs.end());
  const auto over = std::count_if(intervalsMs.begin(), intervalsMs.end(),
                                  [](double v) { return v > kTwoTicksMs; });
  std::printf(
      "bare turn at %dx%d (square %d px): %zu intervals, longest %.1f ms, over two ticks: %ld\n",
      width, height, kSide * scale, intervalsMs.size(), longest, static_cast<long>(over));
  const double edges[] = {0, 15, 18, 25, kTwoTicksMs, 50, 100, 1e9};
  for (size_t b = 0; b + 1 < std::size(edges); ++b) {
    const auto n = std::count_if(intervalsMs.begin(), intervalsMs.end(),
                                 [&](double v) { return v >= edges[b] && v < edges[b + 1]; });
    std::printf("  %5.1f - %5.1f ms  %6ld\n", edges[b], std::min(edges[b + 1], 999.9),
                static_cast<long>(n));
  }
  return status;
}
