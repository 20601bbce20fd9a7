// SDL's emscripten video driver can turn a pixel surface into a mouse cursor,
// which needs SDL's whole family of pixel-format converters and blitters: a
// fifth of the page's code. The game never makes a cursor from pixels, so the
// page links these in place of the converter and of the undoing of a surface's
// run-length encoding, which only a blit can set up (-Wl,--wrap, web/page.cmake):
// a conversion asked for anyway fails as SDL's own would when out of memory.
#include <SDL2/SDL.h>

extern "C" SDL_Surface* __wrap_SDL_ConvertSurfaceFormat(SDL_Surface* /*src*/, Uint32 /*format*/,
                                                        Uint32 /*flags*/) {
  SDL_SetError("the page converts no surfaces");
  return nullptr;
}

// No surface of the page is ever run-length encoded: there is nothing to undo.
extern "C" void __wrap_SDL_UnRLESurface(SDL_Surface* /*surface*/, int /*recode*/) {}
