#include "platform/sdl/quiet_alsa.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

namespace platform::sdl {
namespace {

constexpr const char* kLibrary = "libasound.so.2";

// libasound's signatures (alsa/error.h), declared here so that building the game
// needs no ALSA headers: SDL opens the library itself at run time.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler Setter(void* library) {
  return library != nullptr
             ? reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))
             : nullptr;
}

// SDL tries its drivers in turn unless some are named (SDL_AUDIODRIVER, a list).
bool SdlMayUseAlsa() {
  const char* named = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (named == nullptr || *named == '\0') return true;
  for (const char* p = named; *p != '\0'; ++p)
    if (SDL_strncasecmp(p, "alsa", 4) == 0) return true;
  return false;
}

}  // namespace

QuietAlsa::QuietAlsa() : library_(nullptr, dlclose) {
  // SDL starts looking at the devices the moment it has loaded the library, so the
  // handler must be in place before. The reference taken here also keeps the
  // library loaded until the handler is given back, even if SDL lets go of it
  // first (it does when the device fails). If SDL ends up on another driver, the
  // library was loaded for nothing; it is small.
  library_.reset(dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD));
  if (!library_ && SdlMayUseAlsa()) library_.reset(dlopen(kLibrary, RTLD_LAZY | RTLD_LOCAL));
  if (SetAlsaErrorHandler set = Setter(library_.get())) set(IgnoreAlsaError);
}

QuietAlsa::~QuietAlsa() {
  // Before the library may be unloaded. Null: the library's own reporting again.
  if (SetAlsaErrorHandler set = Setter(library_.get())) set(nullptr);
}

}  // namespace platform::sdl
