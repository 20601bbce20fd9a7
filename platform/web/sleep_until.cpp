// Sleeping until a deadline in a page, which must hand the page back to the
// browser to show the frame, run the audio and deliver input.
#include <emscripten.h>

#include "platform/sdl/frame_pacer.h"
#include "platform/sound/sound.h"
#include "platform/web/frame_clock.h"

namespace platform::sdl {

#if defined(ANTIPODES_WEB_ASYNCIFY)
// A sleep hands the page back to the browser, which shows the frame, runs the
// audio and delivers input meanwhile: so even a deadline that has passed gives
// it a turn.
void SleepUntilNs(int64_t deadlineNs) {
  DecodeWhileIdle(deadlineNs);  // no threads: this is the background
  const int64_t left = deadlineNs - MonotonicNs();
  emscripten_sleep(left > 0 ? static_cast<unsigned>((left + 999'999) / 1'000'000) : 0);
}
#else
// A pass cannot sleep in a page: the next one is held back instead.
void SleepUntilNs(int64_t deadlineNs) { web::PassNotBefore(deadlineNs); }
#endif

}  // namespace platform::sdl
