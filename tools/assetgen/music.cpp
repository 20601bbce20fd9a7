// Renders the menu tune into a seamless stereo loop and sets its level.
#include <algorithm>
#include <cmath>
#include <vector>

#include "loop_bus.h"
#include "music_score.h"
#include "music_voices.h"
#include "sounds.h"

namespace assetgen {

namespace {

// The loop has a fixed number of frames, so a sixteenth is not a whole number of
// them; every note starts on the frame nearest its exact time.
long frameOf(int step) { return std::lround(static_cast<double>(step) * kMusicLength / kSteps); }
long framesOf(int step, int length) { return frameOf(step + length) - frameOf(step); }

// Relative levels before the whole mix is scaled.
constexpr double kLead = 0.34, kArp = 0.11, kPad = 0.07, kBass = 0.42;
constexpr double kKick = 0.95, kSnare = 0.5, kHat = 0.16, kOpenHat = 0.12, kCrash = 0.2;
// Hz; the lowest tone of the tune, the bass's sub-octave at about 37 Hz, sits nearly
// two octaves above it.
constexpr double kOffsetCutoff = 10.0;

void addEcho(LoopBus& dry, LoopBus& out, long delay) {
  // Ping-pong echo of the lead: each repeat quieter and on the other side.
  const int n = dry.frames();
  double gain = 1.0;
  for (int k = 0; k <= 4; ++k) {
    const double l = k == 0 ? 1.0 : (k % 2 == 1 ? 0.25 : 1.0);
    const double r = k == 0 ? 1.0 : (k % 2 == 1 ? 1.0 : 0.25);
    for (long i = 0; i < n; ++i)
      out.add(i + k * delay, dry.left(i) * gain * l, dry.right(i) * gain * r);
    gain *= 0.34;
  }
}

// The drums' sine bodies start at phase zero and die away, so each hit leaves a
// little positive offset behind. A one-pole high-pass far below the bass takes it
// out. It goes round the loop twice and keeps only the second lap, so it has
// settled by then and the end still joins the start.
std::vector<double> withoutOffset(const LoopBus& mix, bool right) {
  const long n = mix.frames();
  std::vector<double> out(static_cast<std::size_t>(n));
  OnePole offset;
  for (int lap = 0; lap < 2; ++lap)
    for (long i = 0; i < n; ++i) {
      const double x = right ? mix.right(i) : mix.left(i);
      out[static_cast<std::size_t>(i)] = offset.highpass(x, kOffsetCutoff);
    }
  return out;
}

}  // namespace

Samples makeMusic() {
  const Score& score = menuScore();
  LoopBus mix(kMusicLength);
  LoopBus lead(kMusicLength);

  for (const ScoreNote& n : score.melody)
    playLead(lead, frameOf(n.step), framesOf(n.step, n.length), n.pitch, kLead * n.level);
  addEcho(lead, mix, framesOf(0, 3));

  int k = 0;
  for (const ScoreNote& n : score.arpeggio) {
    const double pan = (k++ % 2 == 0) ? -0.45 : 0.45;
    playArp(mix, frameOf(n.step), framesOf(n.step, n.length), n.pitch, kArp * n.level, pan);
  }
  for (int b = 0; b < kBars; ++b)
    for (int pitch : score.chords[b].voicing)
      playPad(mix, frameOf(b * kStepsPerBar), framesOf(b * kStepsPerBar, kStepsPerBar), pitch,
              kPad);
  for (const ScoreNote& n : score.bass)
    playBass(mix, frameOf(n.step), framesOf(n.step, n.length), n.pitch, kBass * n.level);

  std::uint64_t seed = 1;
  for (const DrumHit& h : score.drums) {
    const double base = h.drum == Drum::Kick        ? kKick
                        : h.drum == Drum::Snare     ? kSnare
                        : h.drum == Drum::ClosedHat ? kHat
                        : h.drum == Drum::OpenHat   ? kOpenHat
                                                    : kCrash;
    playDrum(mix, frameOf(h.step), h.drum, base * h.level, 0x1234567ull * seed++);
  }

  const std::vector<double> left = withoutOffset(mix, false), right = withoutOffset(mix, true);

  // Scale the finished mix so its loudest sample sits well under full scale; the
  // encoder's ringing adds a little on top.
  double peak = 0.0;
  for (long i = 0; i < kMusicLength; ++i)
    peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  const double gain = peak > 0.0 ? kMusicPeak / peak : 1.0;
  Samples out(static_cast<std::size_t>(kMusicLength) * 2);
  for (long i = 0; i < kMusicLength; ++i) {
    out[2 * i] = static_cast<float>(left[i] * gain);
    out[2 * i + 1] = static_cast<float>(right[i] * gain);
  }
  return out;
}

}  // namespace assetgen
