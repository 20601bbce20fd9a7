#pragma once
// One primitive of a frame, as the drawing layer hands it to a renderer. It keeps
// both the game's view (what was asked for, in canvas units, with the drawing state
// of the moment) and the renderer's view (four corners in drawable pixels).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/draw/image.h"

namespace platform {

struct DrawOp {
  enum class Kind : uint8_t { kClear, kImage, kRect, kLine };
  Kind kind = Kind::kClear;

  // What the game asked for.
  ImagePtr image;        // kImage only
  int frame = 0;         // kImage only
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

  bool SamePicture(const DrawOp& o) const {  // same pixels on screen
    return imageVersion == o.imageVersion && SameDrawing(o);
  }
  // The same but for the image's version, which is known only when the frame is shown.
  bool SameDrawing(const DrawOp& o) const;
};

// Inline: a still picture compares every one of its primitives each frame.
inline bool DrawOp::SameDrawing(const DrawOp& o) const {
  // Alpha outside 0..1 shows as its nearest end.
  auto clampA = [](float a) { return std::clamp(a, 0.0f, 1.0f); };
  if (kind != o.kind || image != o.image || frame != o.frame || red != o.red || green != o.green ||
      blue != o.blue || blend != o.blend || !(alpha == o.alpha || clampA(alpha) == clampA(o.alpha)))
    return false;
  // The sixteen numbers are compared all together, four at a time, without
  // stopping at the first that differs: nearly every pair compared is equal.
  using Four = float __attribute__((vector_size(16)));
  using FourMask = int __attribute__((vector_size(16)));
  static_assert(sizeof(corners) == 2 * sizeof(Four) && sizeof(texels) == 2 * sizeof(Four));
  auto four = [](const float* p) {
    Four v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const FourMask equal =
      (four(&corners[0]) == four(&o.corners[0])) & (four(&corners[4]) == four(&o.corners[4])) &
      (four(&texels[0]) == four(&o.texels[0])) & (four(&texels[4]) == four(&o.texels[4]));
  return (equal[0] & equal[1] & equal[2] & equal[3]) != 0;
}

}  // namespace platform
