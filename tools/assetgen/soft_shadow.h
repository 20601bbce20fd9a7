// Soft black shadows that spread from a shape on every side.
#pragma once

#include "image.h"

namespace assetgen {

// Alpha of a shadow pixel at distance d (in pixels, 1 = touching the shape) for a
// shadow that starts at peak and has died away by reach.
int shadowAlpha(double distance, int peak, double reach);

// Paints black with the alpha of its distance to the nearest pixel of shape, into
// every pixel of the image that is not in the shape (shape pixels are left alone).
void addSoftShadow(Image& img, const Mask& shape, int peak, double reach, int dx = 0, int dy = 0);

}  // namespace assetgen
