#include "platform/sound/mix_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
constexpr float kMakeUp = 1.0f / MixLimiter::kMixLevel;
constexpr float kReleaseSeconds = 0.1f;
}  // namespace

MixLimiter::MixLimiter(int rate)
    : release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(rate, 1))))) {
}

void MixLimiter::Process(int16_t* samples, size_t frames, int channels) {
  if (samples == nullptr || channels <= 0) return;
  for (size_t f = 0; f < frames; ++f) {
    int16_t* frame = samples + f * static_cast<size_t>(channels);
    int peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(static_cast<int>(frame[c])));
    const float wanted = static_cast<float>(peak) * kMakeUp > kCeiling
                             ? kCeiling / static_cast<float>(peak)
                             : kMakeUp;
    // Down at once, so no sample passes the ceiling; back up gradually. The gain
    // never passes `wanted` on the way up either.
    gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
    for (int c = 0; c < channels; ++c)
      frame[c] = static_cast<int16_t>(std::lround(static_cast<float>(frame[c]) * gain_));
  }
}

}  // namespace platform
