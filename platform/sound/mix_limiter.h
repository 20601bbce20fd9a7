#pragma once
// The last step of the mix. The mixer adds the channels up in 16 bits and
// saturates, so a blast, the men it kills and the shot's tail over the music
// would clip: it mixes every channel at half level instead (kMixLevel), where
// twice full scale still fits, and this brings the sum back to the sounds' own
// level. Where that would pass the ceiling the level is turned down at once, for
// that sample, and comes back over a tenth of a second: the music and the effects
// are turned down together, so their balance stays, and nothing else is touched.
#include <cstddef>
#include <cstdint>

namespace platform {

class MixLimiter {
 public:
  // The level every channel is mixed at, and the ceiling of the output.
  static constexpr float kMixLevel = 0.5f;
  static constexpr float kCeiling = 0.95f * 32767.0f;

  explicit MixLimiter(int rate);
  // Interleaved signed 16-bit samples, `channels` to a frame, changed in place.
  void Process(int16_t* samples, size_t frames, int channels);

 private:
  float gain_ = 1.0f / kMixLevel;
  float release_;  // the share of the way back to full level taken each frame
};

}  // namespace platform
