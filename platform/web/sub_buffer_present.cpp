// The browser composes the canvas itself and keeps no back buffer between
// frames: every frame is drawn and shown whole (platform/sdl/sub_buffer_present.h
// is the contract). Frames identical to the last are still skipped, above this.
#include "platform/sdl/sub_buffer_present.h"

namespace platform::sdl {

struct SubBufferPresent::Target {};

SubBufferPresent::SubBufferPresent() = default;
SubBufferPresent::~SubBufferPresent() = default;
void SubBufferPresent::Init(SDL_Window* /*window*/) {}
void SubBufferPresent::Reset() {}
bool SubBufferPresent::Active() const { return false; }
void SubBufferPresent::Show(const PixelRect& /*rect*/, int /*drawableHeight*/) {}

}  // namespace platform::sdl
