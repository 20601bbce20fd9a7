#include "platform/layer/frame_hook.h"

#include <utility>

#include "platform/layer/layer_state.h"

namespace platform {

void InstallFrameHook(std::function<void()> hook) { Layer().frameHook = std::move(hook); }

void RunFrameHook() {
  // A copy: the hook may install another while it runs.
  if (const std::function<void()> hook = Layer().frameHook) hook();
}

}  // namespace platform
