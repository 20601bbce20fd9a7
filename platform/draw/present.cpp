// Flip: the frame drawn since the last one goes to the backend, its stale images
// uploaded first, drawn only where it differs from the frame on the screen (or
// not at all when nothing differs).
#include <utility>

#include "platform/draw/damage.h"
#include "platform/layer/first_frame.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {

void SetFrameSkipping(bool enabled) { Layer().frameSkipping = enabled; }

namespace {
// The controller is read once a frame, so its pointer moves at a steady speed.
// Whether it points or plays is what the frame just shown asked for.
void ApplyPadForNextFrame(LayerState& l, Backend& backend) {  // with the events read so far
  const VirtualScreen& s = l.screen;
  PadView view;
  view.pointing = l.padPointsThisFrame;
  view.windowPerUnit = s.screenW > 0.0f ? s.scale * (s.windowW / s.screenW) : s.scale;
  view.windowW = s.windowW;
  view.windowH = s.windowH;
  l.padPointsThisFrame = false;
  if (ApplyPad(l.pad, view, l.input)) backend.MovePointer(l.input.mouseX, l.input.mouseY);
}
}  // namespace

void Flip() {
  // Every shown frame runs the hook: a connection to another copy stays alive in
  // the intro too.
  RunFrameHook();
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
  ApplyPadForNextFrame(l, backend);
}

}  // namespace platform
