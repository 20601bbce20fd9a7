#include "platform/layer/frame_hook.h"

#include <utility>

#include "platform/layer/layer_state.h"

namespace platform {

void InstallFrameHook(std::function<void()> hook) { Layer().frameHook = std::move(hook); }

void RunFrameHook() {
  if (Layer().frameHook) Layer().frameHook();
}

}  // namespace platform
