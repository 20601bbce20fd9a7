// The menu tune, written out: 24 bars of 4/4 in A minor at about 133 beats a
// minute, timed on a grid of sixteenth notes so that exactly 384 of them fill the loop.
#pragma once

#include <array>
#include <vector>

namespace assetgen {

inline constexpr int kBars = 24;
inline constexpr int kStepsPerBar = 16;
inline constexpr int kSteps = kBars * kStepsPerBar;

struct ScoreNote {
  int step;      // start, in sixteenths from the top of the loop
  int length;    // in sixteenths
  int pitch;     // MIDI note number
  double level;  // 0..1
};

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Crash };

struct DrumHit {
  int step;
  Drum drum;
  double level;
};

struct Chord {
  int bass;                    // MIDI note of the root in the bass register
  std::array<int, 3> voicing;  // close voicing around middle C for the pad
};

struct Score {
  std::array<Chord, kBars> chords;
  std::vector<ScoreNote> melody;
  std::vector<ScoreNote> bass;
  std::vector<ScoreNote> arpeggio;
  std::vector<DrumHit> drums;
};

const Score& menuScore();

}  // namespace assetgen
