// The desktop icons as a last shelf of the contact sheet: every size as the desktop
// shows it, on a light and on a dark backdrop, and the smallest two enlarged.
#pragma once

#include "image.h"

namespace assetgen {

// The sheet with the shelf added below it, on the sheet's own background.
Image withIconShelf(const Image& sheet);

}  // namespace assetgen
