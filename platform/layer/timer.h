#pragma once
// A frame timer. Tick n falls at start + n / hertz, computed from the start time and
// the tick number, so the rate never drifts. Wait sleeps (it does not spin) until a
// tick newer than the one the previous wait returned, reading events meanwhile;
// however many ticks were missed, one wait returns once.
#include <cstdint>

namespace platform {

class Timer {
 public:
  explicit Timer(double hertz);
  int Wait();
  int Ticks() const;  // ticks since the timer was made

 private:
  int64_t TicksAt(int64_t nowNs) const;
  int64_t DeadlineOf(int64_t tick) const;

  double hertz_;
  int64_t startNs_;
  int64_t lastTick_ = -1;  // tick 0 arrives as the timer is made: the first wait returns at once
};

}  // namespace platform
