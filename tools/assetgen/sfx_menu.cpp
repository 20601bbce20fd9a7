// The front end's sounds: confirmation, refusal and the turn of the screen.
#include <cmath>

#include "sounds.h"

namespace assetgen {

Samples makeSelectSound() {
  // Two quick rising chimes, a fifth apart: bright and over before the click is
  // done.
  Samples s(kSelectLength);
  Phase a, b;
  for (int i = 0; i < kSelectLength; ++i) {
    const double t = i / kSampleRate;
    double v = 0.0;
    const double pa = a.step(1046.5);
    v += gate(t, 0.024, 0.0015, 0.006) * std::exp(-t / 0.05) *
         (sine(pa) + 0.25 * sine(3 * pa) + 0.12 * sine(5 * pa));
    const double tb = t - 0.020;
    const double pb = b.step(1568.0);
    v += gate(tb, 0.034, 0.0015, 0.014) * std::exp(-tb / 0.06) *
         (sine(pb) + 0.22 * sine(3 * pb) + 0.08 * sine(5 * pb));
    s[i] = static_cast<float>(v);
  }
  fadeEdges(s, 16, 64);
  levelTo(s, kUiLoudness, kPeakCeiling);
  return s;
}

Samples makeNoSelectSound() {
  // A low, slightly sour double buzz that sags in pitch: two pulses a semitone
  // apart, rough rather than bright, so it never sounds like a reward. Its pitch
  // stays low, but its weight is in a nasal rasp a few kHz up, where small
  // speakers work and the menu music leaves room: a refused click is heard.
  Samples s(kNoSelectLength);
  Phase a, b;
  Svf nasal, rasp, lowCut;
  const double len = kNoSelectLength / kSampleRate;
  for (int i = 0; i < kNoSelectLength; ++i) {
    const double t = i / kSampleRate;
    const double f = 150.0 - 35.0 * (t / len);
    const double pa = a.step(f), pb = b.step(f * 1.06);
    const double buzz = 0.6 * pulse(pa, a.increment(), 0.35) + 0.5 * pulse(pb, b.increment(), 0.5);
    // The fundamental itself is left out: the ear hears the pitch from the
    // spacing of the harmonics, and a laptop could not play it anyway.
    const double thin = lowCut.process(buzz, 300.0, 0.7).high;
    const double v =
        0.35 * nasal.process(thin, 900.0, 1.2).band + 1.0 * rasp.process(thin, 2900.0, 2.2).band;
    // Each edge of the pulses rings the rasp like a struck bell; a soft clip
    // rounds those spikes off, which makes the buzz rougher and lets it be
    // louder under the same peak.
    const double rough = std::tanh(1.8 * v);
    // two pulses: "uh-uh"
    const double env = gate(t, 0.028, 0.002, 0.008) + 0.85 * gate(t - 0.034, 0.030, 0.002, 0.014);
    s[i] = static_cast<float>(rough * env);
  }
  fadeEdges(s, 16, 64);
  levelTo(s, kUiLoudness, kPeakCeiling);
  return s;
}

Samples makeFlipSound() {
  // The whole picture turning over: a band of air that swells up and back down,
  // with a tone gliding up an octave and a flutter that speeds up mid-turn.
  Samples s(kFlipLength);
  Noise noise(0xF11Bu);
  Svf band, band2;
  Phase tone, flutter;
  const double len = kFlipLength / kSampleRate;
  for (int i = 0; i < kFlipLength; ++i) {
    const double t = i / kSampleRate;
    const double x = t / len;
    const double arch = std::sin(kPi * x);
    const double env = std::pow(arch, 1.4);
    const double fc = 260.0 * std::pow(2.0, 3.2 * arch);
    const double n = noise.next();
    const double air = band.process(n, fc, 2.5).band + 0.5 * band2.process(n, fc * 1.5, 4.0).band;
    const double glide = x * x * (3.0 - 2.0 * x);  // smoothstep
    const double tp = tone.step(220.0 * std::pow(2.0, glide));
    const double fl = 0.5 + 0.5 * sine(flutter.step(5.0 + 9.0 * arch));
    const double v = env * (0.9 * air + 0.16 * (triangle(tp) * (0.6 + 0.4 * fl)));
    s[i] = static_cast<float>(v);
  }
  fadeEdges(s, 64, 441);
  levelTo(s, kFlipLoudness, kPeakCeiling);
  return s;
}

}  // namespace assetgen
