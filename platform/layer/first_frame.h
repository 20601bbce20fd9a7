#pragma once
// The moment the first frame is on the screen. Until then the machine's time goes
// to the window, the context and the first picture; everything that can wait
// (decoding the sounds, the backend's own deferred loading) waits for this, since
// beside the driver's start-up it would only slow that down. Not for game code.
#include "platform/backend.h"

namespace platform {

// Lets the held-back work begin. Flip calls it once, after handing over the
// first frame (and again only after the layer has been reset, in tests).
void FirstFrameShown(Backend& backend);

}  // namespace platform
