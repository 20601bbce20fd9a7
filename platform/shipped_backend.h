#pragma once
// The backend the shipped game runs on. Each real backend folder under platform/
// defines it, and the game's executable links exactly one of them, so the entry
// point chooses no backend by name.
#include <memory>

#include "platform/backend.h"

namespace platform {

std::shared_ptr<Backend> MakeShippedBackend();

}  // namespace platform
