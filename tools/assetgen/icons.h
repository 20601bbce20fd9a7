// The desktop icons: the playfield in miniature, one soldier standing on the ground
// and one hanging inside it. Each is pixel art drawn on a small grid of its own and
// enlarged by whole pixels, so every size stays as sharp as the game itself.
#pragma once

#include <span>

#include "image.h"

namespace assetgen {

// The square sizes the desktop asks for, smallest first.
std::span<const int> iconSizes();

// The further sizes the browser page offers for installing it as an app.
std::span<const int> pageIconSizes();

// An icon of size x size pixels; size is one of iconSizes() or pageIconSizes().
Image makeIcon(int size);

}  // namespace assetgen
