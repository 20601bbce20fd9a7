#include "platform/draw/draw_op.h"

#include <algorithm>

namespace platform {

bool DrawOp::SamePicture(const DrawOp& o) const {
  // Alpha outside 0..1 shows as its nearest end.
  auto clampA = [](float a) { return std::clamp(a, 0.0f, 1.0f); };
  return kind == o.kind && image == o.image && imageVersion == o.imageVersion &&
         frame == o.frame && red == o.red &&
         green == o.green && blue == o.blue && clampA(alpha) == clampA(o.alpha) &&
         blend == o.blend && corners == o.corners && texels == o.texels;
}

}  // namespace platform
