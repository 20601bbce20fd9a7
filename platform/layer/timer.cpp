#include "platform/layer/timer.h"

#include <cmath>

#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {

Timer::Timer(double hertz) : hertz_(hertz > 0 ? hertz : 60.0), startNs_(CurrentBackend().NowNs()) {}

int64_t Timer::TicksAt(int64_t nowNs) const {
  return static_cast<int64_t>(std::floor(static_cast<double>(nowNs - startNs_) * hertz_ / 1e9));
}

int64_t Timer::DeadlineOf(int64_t tick) const {
  return startNs_ + static_cast<int64_t>(std::ceil(static_cast<double>(tick) * 1e9 / hertz_));
}

int Timer::Wait() {
  RunFrameHook();
  Backend& backend = CurrentBackend();
  InputState& input = Layer().input;
  for (;;) {
    backend.PumpEvents(input);
    const int64_t now = TicksAt(backend.NowNs());
    if (now > lastTick_) {
      const int64_t passed = now - lastTick_;
      lastTick_ = now;
      backend.NextPassNotBefore(DeadlineOf(lastTick_ + 1));
      return static_cast<int>(passed);
    }
    backend.WaitUntil(DeadlineOf(lastTick_ + 1), input);
  }
}

int Timer::Ticks() const { return static_cast<int>(TicksAt(CurrentBackend().NowNs())); }

TimerPtr CreateTimer(double hertz) { return std::make_shared<Timer>(hertz); }
int WaitTimer(const TimerPtr& timer) { return timer ? timer->Wait() : 0; }
int TimerTicks(const TimerPtr& timer) {
  // A frame whose input comes from elsewhere keeps that input's time (a networked
  // match its own frames, so a walk steps on the same frames on both copies).
  if (const FrameInputSource* source = AnsweringSource()) return source->Ticks();
  return timer ? timer->Ticks() : 0;
}

int MilliSecs() { return static_cast<int>(CurrentBackend().NowNs() / 1000000); }

}  // namespace platform
