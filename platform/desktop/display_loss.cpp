#include "platform/sdl/display_loss.h"

#include "platform/desktop/x_errors.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::sdl {
namespace {

constexpr int kLostDisplayStatus = 1;

// Xlib calls this once the connection is broken; it must not return. Nothing may
// use the connection after it, and the exit handlers would (the backend's
// destructor shuts SDL down), so the process ends with _exit: stdio's buffers are
// not flushed, hence the one line goes out with write(). No other thread of the
// game talks to the display, so none is left waiting on it.
int OnDisplayLost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  char line[320];
  const int length = std::snprintf(
      line, sizeof line, "antipodes: lost the connection to the display%s%s%s; ending\n",
      name != nullptr ? " \"" : "", name != nullptr ? name : "", name != nullptr ? "\"" : "");
  if (length > 0) {
    const size_t size = std::min(static_cast<size_t>(length), sizeof line - 1);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
  }
  _exit(kLostDisplayStatus);
}

}  // namespace

void EndAtOnceIfDisplayLost() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL opens Xlib itself at run time; this takes one more reference on that same
  // copy (never given back) rather than making the game depend on Xlib at exec.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler")))
    set(OnDisplayLost);
  PlayOnThroughXErrors();
}

}  // namespace platform::sdl
