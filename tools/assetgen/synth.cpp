/*
 * Generates and shapes sound one sample at a time, then levels whole buffers. Oscillators are pure
 * functions of a phase in cycles, while the noise source and filters carry state from call to
 * call, so each voice needs its own instance and its samples must be processed in order. Fades
 * change loudness, so they belong before levelTo.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

double Noise::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
  // The top 53 bits fit a double exactly; scaling by 2 / 2^53 gives [0, 2) before the shift down.
  return static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double sine(double phase) { return std::sin(2.0 * kPi * phase); }

double triangle(double phase) {
  const double p = phase - std::floor(phase);
  return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

namespace {

// Correction for a unit step at phase 0, spread over one sample either side.
double polyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

// The phase must already be wrapped to [0, 1). At phase 0 the correction is -1, so the output is
// 0, midway through the jump from 1 to -1.
double saw(double phase, double inc) { return 2.0 * phase - 1.0 - polyBlep(phase, inc); }

double pulse(double phase, double inc, double duty) {
  double v = phase < duty ? 1.0 : -1.0;
  v += polyBlep(phase, inc);
  // Moves the falling edge to phase 0 so the same correction serves it, subtracted because this
  // step goes down.
  double shifted = phase - duty;
  if (shifted < 0.0) shifted += 1.0;
  v -= polyBlep(shifted, inc);
  return v - (2.0 * duty - 1.0);
}

Svf::Out Svf::process(double x, double cutoff, double q) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff stops short
  // of it.
  cutoff = std::clamp(cutoff, 10.0, kSampleRate * 0.45);
  const double g = std::tan(kPi * cutoff / kSampleRate);
  const double k = 1.0 / q;
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * a2;
  const double v3 = x - ic2_;
  const double v1 = a1 * ic1_ + a2 * v3;
  const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {v2, v1, x - k * v1 - v2};
}

double OnePole::lowpass(double x, double cutoff) {
  const double a =
      1.0 - std::exp(-2.0 * kPi * std::clamp(cutoff, 1.0, kSampleRate * 0.45) / kSampleRate);
  z_ += a * (x - z_);
  return z_;
}

double attackDecay(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

double gate(double t, double len, double in, double out) {
  if (t < 0.0 || t > len) return 0.0;
  double g = 1.0;
  if (in > 0.0 && t < in) g *= 0.5 - 0.5 * std::cos(kPi * t / in);
  if (out > 0.0 && t > len - out) g *= 0.5 - 0.5 * std::cos(kPi * (len - t) / out);
  return g;
}

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void fadeEdges(Samples& s, int fadeIn, int fadeOut) {
  const int n = static_cast<int>(s.size());
  for (int i = 0; i < fadeIn && i < n; ++i)
    s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fadeIn));
  for (int i = 0; i < fadeOut && i < n; ++i)
    s[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fadeOut));
}

double peakOf(const Samples& s) {
  double p = 0.0;
  for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

double rmsOf(const Samples& s) {
  double acc = 0.0;
  for (float v : s) acc += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(acc / static_cast<double>(s.size()));
}

void levelTo(Samples& s, double rmsDb, double peakCeiling) {
  const double rms = rmsOf(s), peak = peakOf(s);
  if (rms <= 0.0 || peak <= 0.0) return;
  // The smaller gain wins: RMS 0.05 aimed at -20 dB asks for 2, but peak 0.5 under ceiling 0.8
  // allows only 1.6.
  const double gain = std::min(std::pow(10.0, rmsDb / 20.0) / rms, peakCeiling / peak);
  for (float& v : s) v = static_cast<float>(v * gain);
}

}  // namespace assetgen
