#include "platform/web/frame_clock.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sound.h"

namespace platform::web {
namespace {

int64_t due = 0;
bool (*framePass)() = nullptr;

// A refresh this close before the due moment runs the pass: the display's
// refreshes and the game's ticks are both 60 Hz and drift by a fraction of a
// millisecond, and waiting for the next refresh would drop a whole frame. The
// pass's timer then waits out the rest (at most this long).
constexpr int64_t kEarlyNs = 1'500'000;
// Sounds decode in what is left of a refresh after its pass (at 60 Hz every
// refresh has one), up to a deadline this far ahead, which DecodeWhileIdle
// keeps a margin before: about 6 ms of decoding, well inside a refresh.
constexpr int64_t kDecodeDeadlineNs = 9'000'000;

void DecodeUntilNextPass() {
  DecodeWhileIdle(std::min(due, CurrentBackend().NowNs() + kDecodeDeadlineNs));
}

void OnRefresh() {
  const int64_t now = CurrentBackend().NowNs();
  if (now < due - kEarlyNs) {
    DecodeUntilNextPass();
    return;
  }
  due = 0;
  if (!framePass()) {
    emscripten_cancel_main_loop();
    End();
  }
  DecodeUntilNextPass();
}

}  // namespace

void PassNotBefore(int64_t ns) { due = std::max(due, ns); }

void RunPassesFromRefresh(bool (*pass)()) {
  framePass = pass;
  // 0 frames per second: the browser's own refresh (requestAnimationFrame).
  emscripten_set_main_loop(OnRefresh, 0, 1);
  __builtin_unreachable();  // the call above unwinds to the browser
}

}  // namespace platform::web
