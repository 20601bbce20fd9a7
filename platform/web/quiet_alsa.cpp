// The page's sound goes through the browser's Web Audio: there is no libasound
// to silence (platform/sdl/quiet_alsa.h is the contract), and a page cannot
// open libraries at run time.
#include "platform/sdl/quiet_alsa.h"

#include <dlfcn.h>

namespace platform::sdl {

QuietAlsa::QuietAlsa() : library_(nullptr, dlclose) {}
QuietAlsa::~QuietAlsa() = default;

}  // namespace platform::sdl
