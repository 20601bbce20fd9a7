#include "platform/layer/first_frame.h"

#include "platform/sound/sound.h"

namespace platform {

void FirstFrameShown(Backend& backend) {
  // Both only start workers and return at once: the next frame is not held up.
  backend.FirstFrameShown();
  StartBackgroundDecoding();
}

}  // namespace platform
