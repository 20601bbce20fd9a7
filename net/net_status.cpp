// The status line lives with the rest of the layer's state, so that putting the
// layer back (between tests) clears it too.
#include "net/net_status.h"

#include "platform/layer/layer_state.h"

namespace platform {

void SetNetStatus(NetStatusKind kind, std::string_view text, std::string_view code) {
  if (kind == NetStatusKind::kNone) {
    ClearNetStatus();
    return;
  }
  Layer().netStatus = NetStatus{kind, std::string(text), std::string(code)};
}

void ClearNetStatus() { Layer().netStatus = NetStatus{}; }

const NetStatus& CurrentNetStatus() { return Layer().netStatus; }

}  // namespace platform
