// Small building blocks for the game's sounds: a seeded noise source, band-limited
// oscillators, filters and envelopes. All state is explicit, so a sound rendered twice
// gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr double kSampleRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// xorshift64*: fast, seeded, the same sequence everywhere.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  // Uniform in [-1, 1).
  double next();
  // Uniform in [0, 1).
  double unit() { return 0.5 * (next() + 1.0); }

 private:
  std::uint64_t state_;
};

// An oscillator phase in cycles; advance by frequency / rate each sample.
class Phase {
 public:
  double value() const { return phase_; }
  // Returns the phase before stepping.
  double step(double freq) {
    const double p = phase_;
    inc_ = freq / kSampleRate;
    phase_ += inc_;
    if (phase_ >= 1.0) phase_ -= static_cast<double>(static_cast<long>(phase_));
    return p;
  }
  double increment() const { return inc_; }

 private:
  double phase_ = 0.0;
  double inc_ = 0.0;
};

double sine(double phase);
double triangle(double phase);
// Band-limited by a polynomial step correction, so high notes do not alias harshly.
double saw(double phase, double inc);
// A pulse of the given duty with its mean taken out: a duty other than one half
// would otherwise add a constant offset of 2 * duty - 1 to everything it plays.
double pulse(double phase, double inc, double duty);

// Topology-preserving state-variable filter; the cutoff may change every sample.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Out process(double x, double cutoff, double q);

 private:
  double ic1_ = 0.0, ic2_ = 0.0;
};

class OnePole {
 public:
  double lowpass(double x, double cutoff);
  double highpass(double x, double cutoff) { return x - lowpass(x, cutoff); }

 private:
  double z_ = 0.0;
};

// Linear attack then exponential decay with time constant tau (seconds).
double attackDecay(double t, double attack, double tau);
// 0 outside [0, len], rising over `in` and falling over `out` with raised cosines.
double gate(double t, double len, double in, double out);

double midiToHz(double note);

// Raised-cosine fades at both ends, in samples.
void fadeEdges(Samples& s, int fadeIn, int fadeOut);
double peakOf(const Samples& s);
double rmsOf(const Samples& s);
// Sets the level by loudness: the RMS in dBFS, unless that would take the peak above
// the ceiling, which then wins.
void levelTo(Samples& s, double rmsDb, double peakCeiling);

}  // namespace assetgen
