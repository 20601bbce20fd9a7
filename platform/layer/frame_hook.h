#pragma once
// The one per-frame hook: work beside the game that must go on every frame and
// while the game waits for the next one (keeping a connection to another copy
// alive). The layer calls it at the start of every Flip and every timer wait.
#include <functional>

namespace platform {

// Installs the hook (empty: none).
void InstallFrameHook(std::function<void()> hook);

}  // namespace platform
