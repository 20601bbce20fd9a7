#include "platform/sdl/sanitizer_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libGLX_mesa.so\n"
         "leak:libEGL_mesa.so\n";
}

// The list of what was suppressed would be one more thing on stderr each run.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace platform::sdl {

void KeepLibrariesForLeakReport() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD only takes one more reference on what is already loaded;
        // the reference is never given back, so nothing is unloaded.
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

}  // namespace platform::sdl
#else
namespace platform::sdl {
void KeepLibrariesForLeakReport() {}
}  // namespace platform::sdl
#endif
