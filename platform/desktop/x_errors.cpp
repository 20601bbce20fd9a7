#include "platform/desktop/x_errors.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform::sdl {
namespace {

std::atomic<long> errors{0};

using ErrorText = int (*)(Display*, int, char*, int);
ErrorText errorText = nullptr;  // Xlib's XGetErrorText, found with the handler

// Xlib calls this on the thread that read the error; it sends nothing to the
// display, so it may return, and the request is simply lost.
int OnXError(Display* display, XErrorEvent* event) {
  if (errors.fetch_add(1) > 0) return 0;
  char what[128] = "an error";
  if (errorText != nullptr) errorText(display, event->error_code, what, sizeof what);
  std::fprintf(
      stderr,
      "antipodes: the display refused a request (%s; request %d.%d); playing on, and later "
      "ones are not shown\n",
      what, event->request_code, event->minor_code);
  std::fflush(stderr);
  return 0;
}

}  // namespace

void PlayOnThroughXErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // The copy of Xlib SDL loaded itself, as for the display's loss.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  errorText = reinterpret_cast<ErrorText>(dlsym(xlib, "XGetErrorText"));
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) set(OnXError);
}

long XErrorCount() { return errors.load(); }

}  // namespace platform::sdl
