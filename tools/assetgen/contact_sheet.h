// A single review picture of all the art: each image enlarged on a checkerboard, its
// cells boxed and its handle marked, with its name and size above it.
#pragma once

#include "image.h"

namespace assetgen {

Image makeContactSheet();

}  // namespace assetgen
