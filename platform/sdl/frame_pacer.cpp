#include "platform/sdl/frame_pacer.h"

#include <ctime>

namespace platform::sdl {
namespace {
// A driver that claims to wait but lets this many swaps in a row through in under
// half a refresh is not waiting; from then on we pace ourselves. A few quick swaps
// are normal while a triple-buffered driver fills its queue.
constexpr int kQuickSwapsBeforeDistrust = 8;
}  // namespace

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// SleepUntilNs is each build's own: platform/desktop/sleep_until.cpp,
// platform/web/sleep_until.cpp.

void FramePacer::Configure(int hertz, bool driverWaits) {
  hertz_ = hertz > 0 ? hertz : 60;
  periodNs_ = 1'000'000'000 / hertz_;
  selfPaced_ = !driverWaits;
  quickSwaps_ = 0;
  lastSwapNs_ = 0;
  anchorNs_ = 0;
  refreshes_ = 0;
}

void FramePacer::AfterSwap() {
  const int64_t now = MonotonicNs();
  if (!selfPaced_) {
    if (lastSwapNs_ != 0 && now - lastSwapNs_ < periodNs_ / 2) {
      if (++quickSwaps_ >= kQuickSwapsBeforeDistrust) selfPaced_ = true;
    } else {
      quickSwaps_ = 0;
    }
    lastSwapNs_ = now;
    if (!selfPaced_) {
      // The swap returned at a refresh: a frame left unshown waits from here.
      anchorNs_ = now;
      refreshes_ = 0;
      return;
    }
  }
  WaitOutRefresh(now);
}

void FramePacer::AfterSkip() { WaitOutRefresh(MonotonicNs()); }

void FramePacer::WaitOutRefresh(int64_t now) {
  if (anchorNs_ == 0 || DueOf(refreshes_ + 1) < now - periodNs_) {
    // The first frame, or a frame more than a refresh late (a stall, a stopped
    // process): count afresh from now instead of rushing to make up lost time.
    anchorNs_ = now;
    refreshes_ = 0;
    return;
  }
  // A frame a little late is made up by the next one, never more.
  const int64_t due = DueOf(++refreshes_);
  if (due > now) SleepUntilNs(due);
}

}  // namespace platform::sdl
