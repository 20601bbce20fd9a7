// The status line is network play's own state, beside the platform layer's;
// tests put it back with ClearNetStatus as they put the layer back.
#include "net/net_status.h"

namespace platform {
namespace {

NetStatus& Status() {
  static NetStatus status;
  return status;
}

}  // namespace

void SetNetStatus(NetStatusKind kind, std::string_view text, std::string_view code) {
  if (kind == NetStatusKind::kNone) {
    ClearNetStatus();
    return;
  }
  Status() = NetStatus{kind, std::string(text), std::string(code)};
}

void ClearNetStatus() { Status() = NetStatus{}; }

const NetStatus& CurrentNetStatus() { return Status(); }

}  // namespace platform
