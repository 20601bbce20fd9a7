// The page's display is the browser's tab: it does not go away under the game
// (platform/sdl/display_loss.h is the contract).
#include "platform/sdl/display_loss.h"

namespace platform::sdl {

void EndAtOnceIfDisplayLost() {}

}  // namespace platform::sdl
