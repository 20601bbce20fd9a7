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
  // Drawn as the frame on the screen so far (see sameAsShown); the same picture
  // if its images show the same uploads too.
  bool asShown = l.sameAsShown == l.frame.size() && l.frame.size() == l.shown.size();
  for (size_t i = 0; i < l.frame.size(); ++i) {
    DrawOp& op = l.frame[i];
    if (op.kind != DrawOp::Kind::kImage) continue;
    if (op.image->stale) {
      backend.Upload(*op.image);
      op.image->stale = false;
      ++op.image->uploads;
    }
    op.imageVersion = op.image->uploads;
    asShown = asShown && op.imageVersion == l.shown[i].imageVersion;
  }
  const int width = backend.DrawableWidth(), height = backend.DrawableHeight();
  PixelRect damage = WholeScreen(width, height);
  if (l.haveShown && !l.input.exposed && l.frameSkipping)
    damage = asShown ? PixelRect{} : FrameDamage(l.shown, l.frame, width, height);
  // The frame on the screen has been compared: its primitives go now, while
  // they are at hand, rather than after the wait for the display.
  l.shown.clear();
  if (damage.Empty()) {
    backend.PresentUnchanged();
  } else {
    backend.Present(l.frame, damage);
    l.input.exposed = false;
  }
  if (!l.haveShown) FirstFrameShown(backend);
  std::swap(l.shown, l.frame);  // the next frame is drawn into the emptied storage
  l.haveShown = true;
  l.sameAsShown = 0;
  // The next frame is drawn for the window as it is now.
  FollowWindowSize();
  ApplyPadForNextFrame(l, backend);
}

}  // namespace platform
