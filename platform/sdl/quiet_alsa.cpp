#include "platform/sdl/quiet_alsa.h"

#include <dlfcn.h>

namespace platform::sdl {
namespace {

// libasound's signatures (alsa/error.h), declared here so that building the game
// needs no ALSA headers: SDL opens the library itself at run time.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler Setter(void* library) {
  return library != nullptr ? reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))
                            : nullptr;
}

}  // namespace

QuietAlsa::QuietAlsa() {
  // The reference taken here keeps the library loaded until the handler is given
  // back, even if SDL lets go of it first (it does when the device fails).
  library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (SetAlsaErrorHandler set = Setter(library_)) set(IgnoreAlsaError);
}

QuietAlsa::~QuietAlsa() {
  if (library_ == nullptr) return;
  if (SetAlsaErrorHandler set = Setter(library_)) set(nullptr);  // null: the library's own reporting
  dlclose(library_);
}

}  // namespace platform::sdl
