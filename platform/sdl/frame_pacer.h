#pragma once
// Keeps presented frames at the display's rate. Where the driver's swap waits for
// the vertical refresh, the swap itself is the pace and this only watches that it
// really waits. Where it does not (Xvfb has no refresh and reports no rate; some
// drivers ignore the swap interval), frames are held back to the refresh interval
// here, so the intro, which is paced by nothing but presenting, keeps its length.
#include <cstdint>

namespace platform::sdl {

int64_t MonotonicNs();
// Sleeps until the monotonic clock reaches deadlineNs; never spins.
void SleepUntilNs(int64_t deadlineNs);

class FramePacer {
 public:
  // hertz 0 (unknown) counts as 60; driverWaits: the swap interval was accepted
  // and the display reports a rate it could wait for.
  void Configure(int hertz, bool driverWaits);
  void AfterSwap();  // a frame was shown
  void AfterSkip();  // a frame was not shown, but takes its refresh all the same

 private:
  void WaitOutRefresh(int64_t now);
  int64_t DueOf(int64_t refresh) const { return anchorNs_ + refresh * 1'000'000'000 / hertz_; }

  int64_t hertz_ = 60;
  int64_t periodNs_ = 16'666'667;
  bool selfPaced_ = true;
  int quickSwaps_ = 0;
  int64_t lastSwapNs_ = 0;  // 0 before the first swap
  // Self-paced refresh n falls at anchor + n / hertz: computed from the count, so
  // rounding never accumulates. 0: no anchor yet.
  int64_t anchorNs_ = 0;
  int64_t refreshes_ = 0;
};

}  // namespace platform::sdl
