// The real SDL backend with its display open, and requests the X server is sure to
// refuse sent through the game's own connection: a pixmap of no size (BadValue)
// and the freeing of a pixmap that does not exist (BadPixmap), three times over.
// It then draws a frame, says how many errors the game counted, and ends the way
// the game does.
//
//   antipodes_x_error_driver
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/desktop/x_errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

using namespace platform;

int main() {
  InstallBackend(MakeSdlBackend());
  Graphics(DesktopWidth(), DesktopHeight(), DesktopDepth(), DesktopHertz(), 0);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "no X11 window\n");
    return 2;
  }
  Display* display = info.info.x11.display;
  for (int i = 0; i < 3; ++i) {
    XCreatePixmap(display, info.info.x11.window, 0, 0, 24);
    XFreePixmap(display, 1);
    XSync(display, False);
  }
  Cls();
  Flip();
  std::printf("errors counted: %ld\n", sdl::XErrorCount());
  End();
}
