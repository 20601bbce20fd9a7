// Draws a canvas-sized test pattern through the real backend, set up exactly as the
// game sets up its canvas, so a photograph of the screen shows where the canvas
// lands. The window test runs it; it is also handy by hand:
//
//   canvas_probe_bench 4    whole-number scale (the game's start-up mode)
//   canvas_probe_bench 2    exact fit
//
// The pattern: a white square over the whole 400 x 400 canvas with a 10-unit
// marker in each corner, red top left and yellow bottom right drawn as images
// (so the texture path and its colour order show), green top right and blue
// bottom left drawn as rectangles. A black 10-unit square slides along the middle
// row from x 50 to x 250, 2 units a frame, and then rests there: where it has
// been must be white again (each frame draws only what changed). Runs at 60 Hz
// until asked to quit, then ends with status 0.
#include <algorithm>
#include <cstdlib>

#include "app/game.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

using namespace platform;

namespace {

ImagePtr SolidImage(const char* name, int size, uint32_t argb) {
  auto image = std::make_shared<Image>();
  image->name = name;
  image->pixels = Pixmap(size, size);
  image->pixels.Fill(argb);
  image->cellWidth = size;
  image->cellHeight = size;
  return image;
}

void DrawPattern(const ImagePtr& red, const ImagePtr& white, int frame) {
  constexpr float kMarker = 10.0f;
  SetColor(255, 255, 255);
  DrawRect(0, 0, 400, 400);
  DrawImage(red, 0, 0);
  SetColor(0, 255, 0);
  DrawRect(400 - kMarker, 0, kMarker, kMarker);
  SetColor(0, 0, 255);
  DrawRect(0, 400 - kMarker, kMarker, kMarker);
  SetColor(255, 255, 0);  // a white image tinted yellow
  DrawImage(white, 400 - kMarker, 400 - kMarker);
  SetColor(0, 0, 0);
  DrawRect(50.0f + 2.0f * static_cast<float>(std::min(frame, 100)), 200, kMarker, kMarker);
  SetColor(255, 255, 255);
}

}  // namespace

int main(int argc, char** argv) {
  const int mode = argc > 1 && std::atoi(argv[1]) == 2 ? 2 : 4;
  InstallBackend(MakeSdlBackend());
  SetGraphicsDriver(kGraphicsBackBuffer);
  Graphics(DesktopWidth(), DesktopHeight(), DesktopDepth(), DesktopHertz(), 0);
  SetUpCanvas(mode);  // as the game maps its canvas
  SetClsColor(127, 127, 127);
  SetBlend(3);

  const ImagePtr red = SolidImage("probe-red", 10, 0xFFFF0000u);
  const ImagePtr white = SolidImage("probe-white", 10, 0xFFFFFFFFu);
  const TimerPtr timer = CreateTimer(60.0);
  for (int frame = 0;; ++frame) {
    WaitTimer(timer);
    Cls();
    DrawPattern(red, white, frame);
    Flip();
    if (AppTerminate()) break;
  }
  End();
}
