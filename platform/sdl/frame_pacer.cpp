#include "platform/sdl/frame_pacer.h"

#include <cerrno>
#include <ctime>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include "platform/sound/sound.h"
#include "platform/web/frame_clock.h"
#endif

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

#if defined(__EMSCRIPTEN__) && defined(ANTIPODES_WEB_ASYNCIFY)
// In the browser a sleep hands the page back to the browser, which shows the
// frame, runs the audio and delivers input meanwhile: so even a deadline that has
// passed gives it a turn.
void SleepUntilNs(int64_t deadlineNs) {
  DecodeWhileIdle(deadlineNs);  // no threads: this is the background
  const int64_t left = deadlineNs - MonotonicNs();
  emscripten_sleep(left > 0 ? static_cast<unsigned>((left + 999'999) / 1'000'000) : 0);
}
#elif defined(__EMSCRIPTEN__)
// A pass cannot sleep in a page: the next one is held back instead.
void SleepUntilNs(int64_t deadlineNs) { web::PassNotBefore(deadlineNs); }
#else
void SleepUntilNs(int64_t deadlineNs) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000);
  // A signal (SIGTERM) interrupts the sleep; the deadline is absolute, so resume it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}
#endif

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
