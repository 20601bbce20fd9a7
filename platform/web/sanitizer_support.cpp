// The page is built with no sanitizer (platform/sdl/sanitizer_support.h is the
// contract).
#include "platform/sdl/sanitizer_support.h"

namespace platform::sdl {

void KeepLibrariesForLeakReport() {}

}  // namespace platform::sdl
