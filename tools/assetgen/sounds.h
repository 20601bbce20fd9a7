// Every sound the game embeds, synthesised at 44100 Hz to its exact length.
#pragma once

#include "synth.h"

namespace assetgen {

inline constexpr int kSelectLength = 2389;
inline constexpr int kNoSelectLength = 2841;
inline constexpr int kFlipLength = 63289;
inline constexpr int kMusicLength = 1906090;  // frames of the stereo loop
inline constexpr int kExplosionLength = 24608;
inline constexpr int kExplosion2Length = 28090;
inline constexpr int kShootLength = 12510;

// Loudness of the effects as RMS over each whole file, in dBFS. The music sits at
// about -17; the effects a little under it, so that none of them jumps out of the
// menu, and the blips a touch higher because very short sounds seem quieter.
inline constexpr double kUiLoudness = -17.0;
inline constexpr double kFlipLoudness = -20.0;
inline constexpr double kShootLoudness = -20.0;
inline constexpr double kBlastLoudness = -18.0;
inline constexpr double kDeathLoudness = -19.0;
// Headroom for the encoder, whose ringing can add a few per cent to a peak.
inline constexpr double kPeakCeiling = 0.8;
inline constexpr double kMusicPeak = 0.8;

// Mono effects.
Samples makeSelectSound();
Samples makeNoSelectSound();
Samples makeFlipSound();
Samples makeShootSound();
Samples makeExplosionSound();
Samples makeExplosion2Sound();

// Interleaved left/right, kMusicLength frames, seamless from its last frame to its first.
Samples makeMusic();

}  // namespace assetgen
