// Flip: the frame drawn since the last one goes to the backend, its stale images
// uploaded first, drawn only where it differs from the frame on the screen (or
// not at all when nothing differs).
#include <utility>

#include "platform/damage.h"
#include "platform/first_frame.h"
#include "platform/layer_state.h"
#include "platform/platform.h"

namespace platform {

void SetFrameSkipping(bool enabled) { Layer().frameSkipping = enabled; }

void Flip() {
  LayerState& l = Layer();
  Backend& backend = CurrentBackend();
  for (DrawOp& op : l.frame) {
    if (op.kind != DrawOp::Kind::kImage) continue;
    if (op.image->stale) {
      backend.Upload(*op.image);
      op.image->stale = false;
      ++op.image->uploads;
    }
    op.imageVersion = op.image->uploads;
  }
  const int width = backend.DrawableWidth(), height = backend.DrawableHeight();
  const PixelRect damage = l.haveShown && !l.input.exposed && l.frameSkipping
                               ? FrameDamage(l.shown, l.frame, width, height)
                               : WholeScreen(width, height);
  if (damage.Empty()) {
    backend.PresentUnchanged();
  } else {
    backend.Present(l.frame, damage);
    l.input.exposed = false;
  }
  if (!l.haveShown) FirstFrameShown(backend);
  std::swap(l.shown, l.frame);
  l.haveShown = true;
  l.frame.clear();
  // The next frame is drawn for the window as it is now.
  FollowWindowSize();
}

}  // namespace platform
