// Sleeping until a deadline on the desktop: the thread sleeps.
#include <cerrno>
#include <ctime>

#include "platform/sdl/frame_pacer.h"

namespace platform::sdl {

void SleepUntilNs(int64_t deadlineNs) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000);
  // A signal (SIGTERM) interrupts the sleep; the deadline is absolute, so resume it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace platform::sdl
