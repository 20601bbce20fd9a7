#pragma once
// The backend the shipped game runs on: SDL2 for the window, input and audio
// device, OpenGL 2.1 (shaders and vertex buffers only) for drawing, SDL2_mixer
// for mixing.
#include <memory>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {

std::shared_ptr<Backend> MakeSdlBackend();

}  // namespace platform
