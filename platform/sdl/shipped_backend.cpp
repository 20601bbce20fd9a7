// On the desktop the shipped game runs on SDL2 and OpenGL.
#include "platform/shipped_backend.h"

#include "platform/sdl/sdl_backend.h"

namespace platform {

std::shared_ptr<Backend> MakeShippedBackend() { return MakeSdlBackend(); }

}  // namespace platform
