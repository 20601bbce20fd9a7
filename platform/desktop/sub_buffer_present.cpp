#include "platform/sdl/sub_buffer_present.h"

#include <SDL2/SDL_syswm.h>
#include <epoxy/glx.h>

#include <cstring>

namespace platform::sdl {
namespace {

bool SoftwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft) != nullptr) return true;
  return false;
}

}  // namespace

struct SubBufferPresent::Target {
  Display* display = nullptr;
  ::Window window = 0;
};

SubBufferPresent::SubBufferPresent() = default;
SubBufferPresent::~SubBufferPresent() = default;

void SubBufferPresent::Init(SDL_Window* window) {
  target_.reset();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  // The context must be a GLX one (SDL may have made an EGL context on X11).
  if (glXGetCurrentContext() == nullptr || glXGetCurrentDrawable() != info.info.x11.window) return;
  if (!epoxy_has_glx_extension(info.info.x11.display, DefaultScreen(info.info.x11.display),
                               "GLX_MESA_copy_sub_buffer"))
    return;
  if (!SoftwareRenderer())
    return;  // a graphics card redraws for free and swaps in step with the display
  target_ = std::make_unique<Target>();
  target_->display = info.info.x11.display;
  target_->window = info.info.x11.window;
}

void SubBufferPresent::Reset() { target_.reset(); }

bool SubBufferPresent::Active() const { return target_ != nullptr; }

void SubBufferPresent::Show(const PixelRect& rect, int drawableHeight) {
  if (!target_ || rect.Empty()) return;
  // GLX counts rows from the bottom. The copy flushes the drawing first.
  glXCopySubBufferMESA(target_->display, target_->window, rect.x0, drawableHeight - rect.y1,
                       rect.x1 - rect.x0, rect.y1 - rect.y0);
}

}  // namespace platform::sdl
