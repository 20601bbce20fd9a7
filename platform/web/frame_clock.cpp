// The JavaScript in EM_JS and EM_ASM is not C++, and the formatter would break it:
// clang-format off
#include "platform/web/frame_clock.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sound/sound.h"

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

bool idleAsked = false;
bool ended = false;
int64_t lastRefresh = 0;
// The browser's idle time ends, by its own estimate, at the next refresh it
// expects. A refresh that comes off its beat (after the GPU was busy) finds
// the main thread decoding, so each idle call decodes a short slice (this,
// less DecodeWhileIdle's margin: about 2 ms) and asks for the next; and none
// goes past one 60 Hz refresh after the last, whatever the browser offers.
constexpr int64_t kIdleSliceNs = 5'000'000;
constexpr int64_t kRefreshNs = 16'666'667;

// A refresh's share alone (some 6 ms of each) may not finish the music by the
// menu, which then waits for the rest (in a browser just started, on a busy
// machine: some 170 ms). Between refreshes the main thread idles as long again,
// and the browser says how long it may be used without holding up the next.
EM_JS(void, AskForIdleTime, (), {
  if (typeof requestIdleCallback !== 'function') return;
  requestIdleCallback(function (idle) { _antipodes_decode_idle(idle.timeRemaining()); });
});

void DecodeUntilNextPass() {
  const bool left = DecodeWhileIdle(std::min(due, CurrentBackend().NowNs() + kDecodeDeadlineNs));
  if (left && !idleAsked && !ended) {
    idleAsked = true;
    AskForIdleTime();
  }
}

void OnRefresh() {
  const int64_t now = CurrentBackend().NowNs();
  lastRefresh = now;
  if (now < due - kEarlyNs) {
    DecodeUntilNextPass();
    return;
  }
  due = 0;
  if (!framePass()) {
    ended = true;
    emscripten_cancel_main_loop();
    End();
  }
  DecodeUntilNextPass();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void antipodes_decode_idle(double idleMs) {
  idleAsked = false;
  if (ended) return;
  const int64_t now = CurrentBackend().NowNs();
  const int64_t idleNs = std::min(static_cast<int64_t>(idleMs * 1e6), kIdleSliceNs);
  if (DecodeWhileIdle(std::min(now + idleNs, lastRefresh + kRefreshNs))) {
    idleAsked = true;
    AskForIdleTime();
  }
}

void PassNotBefore(int64_t ns) { due = std::max(due, ns); }

void RunPassesFromRefresh(bool (*pass)()) {
  framePass = pass;
  // 0 frames per second: the browser's own refresh (requestAnimationFrame).
  emscripten_set_main_loop(OnRefresh, 0, 1);
  __builtin_unreachable();  // the call above unwinds to the browser
}

}  // namespace platform::web
// clang-format on
