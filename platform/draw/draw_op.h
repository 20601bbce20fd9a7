#pragma once
// One primitive of a frame, as the drawing layer hands it to a renderer. It keeps
// both the game's view (what was asked for, in canvas units, with the drawing state
// of the moment) and the renderer's view (four corners in drawable pixels).
#include <array>
#include <cstdint>

#include "platform/draw/image.h"

namespace platform {

struct DrawOp {
  enum class Kind : uint8_t { kClear, kImage, kRect, kLine };
  Kind kind = Kind::kClear;

  // What the game asked for.
  ImagePtr image;   // kImage only
  int frame = 0;    // kImage only
  int imageVersion = 0;  // kImage only: which upload of the image's pixels it shows
  float x = 0, y = 0;    // position, or the first end of a line
  float w = 0, h = 0;    // rectangle size, or the second end of a line
  // The drawing state it was drawn in.
  int red = 255, green = 255, blue = 255;
  float alpha = 1.0f;
  int blend = 3;
  float rotation = 0.0f;
  float scaleX = 1.0f, scaleY = 1.0f;
  float originX = 0.0f, originY = 0.0f;
  float screenRotation = 0.0f;

  // What the renderer draws: corners in drawable pixels, in order around the quad,
  // and for images the matching texel corners in the image's pixels.
  std::array<float, 8> corners{};
  std::array<float, 8> texels{};

  bool SamePicture(const DrawOp& o) const;  // same pixels on screen
};

}  // namespace platform
