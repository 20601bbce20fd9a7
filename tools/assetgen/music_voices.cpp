/*
 * Renders the notes and drum hits of the tune by adding samples to a LoopBus. A pitched voice
 * turns its MIDI pitch into hertz once, then for each frame steps its oscillators, filters the
 * wave and multiplies it by an envelope and the level. Oscillator, filter and noise state lives
 * inside the call, so notes meet only on the bus, and a pitched note runs past its given length by
 * a tail of its own. Drums take no length: the kind of drum fixes how long the hit lasts.
 */
#include "music_voices.h"

#include <algorithm>
#include <cmath>

#include "synth.h"

namespace assetgen {

namespace {

// The cast drops the fraction: at 44100 frames a second, 0.0001 s is 4.41 frames and gives 4.
long seconds(double s) { return static_cast<long>(s * kSampleRate); }

}  // namespace

void playLead(LoopBus& bus, long start, long length, int pitch, double level) {
  // A hollow pulse with a delayed vibrato: it carries the tune over the arpeggio
  // without covering it.
  const double f = midiToHz(pitch);
  const long release = seconds(0.07);
  // Leaves the release out, so the gate below adds the 0.07 s again to end where the loop ends.
  // Change one 0.07 and the other must follow.
  const double held = static_cast<double>(length) / kSampleRate;
  Phase osc, vib;
  Svf tone;
  for (long i = 0; i < length + release; ++i) {
    const double t = i / kSampleRate;
    // No vibrato for the first 0.12 s, then a ramp over 0.2 s: at 0.22 s the depth is 0.002, and
    // from 0.32 s it stays at 0.004, about 7 cents either way. The max keeps it from going
    // negative before the ramp.
    const double depth = 0.004 * std::min(1.0, std::max(0.0, (t - 0.12) / 0.2));
    const double fi = f * (1.0 + depth * sine(vib.step(5.5)));
    const double p = osc.step(fi);
    double v = 0.7 * pulse(p, osc.increment(), 0.28) + 0.5 * triangle(p);
    v = tone.process(v, 3600.0, 0.7).low;
    const double env = gate(t, held + 0.07, 0.006, 0.08) * (0.75 + 0.25 * std::exp(-t / 0.15));
    bus.addPanned(start + i, v * env * level, 0.12);
  }
}

void playArp(LoopBus& bus, long start, long length, int pitch, double level, double pan) {
  // A soft plucked saw whose brightness closes quickly: the harmony in motion.
  const double f = midiToHz(pitch);
  const long total = length + seconds(0.22);
  Phase osc;
  Svf tone;
  for (long i = 0; i < total; ++i) {
    const double t = i / kSampleRate;
    const double p = osc.step(f);
    double v = saw(p, osc.increment());
    v = tone.process(v, 500.0 + 2600.0 * std::exp(-t / 0.045), 0.9).low;
    // attackDecay is not told the note's length, so short and long notes die away at the same
    // pace; length only moves the point where the gate ends the tail.
    const double env = attackDecay(t, 0.002, 0.11) * gate(t, total / kSampleRate, 0.0, 0.03);
    bus.addPanned(start + i, v * env * level, pan);
  }
}

void playPad(LoopBus& bus, long start, long length, int pitch, double level) {
  // Two saws a few cents apart, one on each side, slowly swelling: the chord as a
  // wide bed under everything.
  const double f = midiToHz(pitch);
  const long total = length + seconds(0.35);
  const double len = total / kSampleRate;
  Phase a, b;
  // A filter carries state from frame to frame, so one shared by both saws would blend the two
  // sides.
  Svf la, lb;
  for (long i = 0; i < total; ++i) {
    const double t = i / kSampleRate;
    // The saws sit about 6 cents above and below the note: at 440 Hz they run at 441.5 and 438.5
    // Hz, beating about three times a second.
    const double pa = a.step(f * 1.0035), pb = b.step(f / 1.0035);
    const double va = la.process(saw(pa, a.increment()), 1300.0, 0.7).low;
    const double vb = lb.process(saw(pb, b.increment()), 1300.0, 0.7).low;
    const double env = gate(t, len, 0.22, 0.4);
    bus.add(start + i, (0.8 * va + 0.2 * vb) * env * level, (0.2 * va + 0.8 * vb) * env * level);
  }
}

void playBass(LoopBus& bus, long start, long length, int pitch, double level) {
  // A round saw-and-sub bass with a short filter pluck on every note.
  const double f = midiToHz(pitch);
  const long total = length + seconds(0.03);
  const double len = total / kSampleRate;
  Phase osc, sub;
  Svf tone;
  for (long i = 0; i < total; ++i) {
    const double t = i / kSampleRate;
    const double p = osc.step(f);
    const double s = sine(sub.step(f * 0.5));
    double v = 0.7 * saw(p, osc.increment()) + 0.6 * s;
    // The cutoff falls from 1360 Hz to about 665 Hz after 60 ms, then on towards 260 Hz. The sub
    // passes through the same filter as the saw.
    v = tone.process(v, 260.0 + 1100.0 * std::exp(-t / 0.06), 1.2).low;
    const double env = gate(t, len, 0.003, 0.03) * (0.7 + 0.3 * std::exp(-t / 0.12));
    bus.addPanned(start + i, v * env * level, 0.0);
  }
}

void playDrum(LoopBus& bus, long start, Drum drum, double level, std::uint64_t seed) {
  Noise noise(seed);
  switch (drum) {
    case Drum::Kick: {
      Phase osc;
      const long total = seconds(0.32);
      for (long i = 0; i < total; ++i) {
        const double t = i / kSampleRate;
        // The pitch drops from 158 Hz towards 48 Hz, passing about 88 Hz after 28 ms. The noise
        // fades far faster and only marks the strike.
        const double v =
            sine(osc.step(48.0 + 110.0 * std::exp(-t / 0.028))) * attackDecay(t, 0.001, 0.11) +
            0.15 * noise.next() * std::exp(-t / 0.003);
        bus.addPanned(start + i, v * gate(t, total / kSampleRate, 0.0, 0.05) * level, 0.0);
      }
      break;
    }
    case Drum::Snare: {
      Phase osc;
      Svf hp;
      const long total = seconds(0.22);
      for (long i = 0; i < total; ++i) {
        const double t = i / kSampleRate;
        const double n = hp.process(noise.next(), 1800.0, 0.7).high * attackDecay(t, 0.001, 0.07);
        const double body =
            sine(osc.step(185.0 + 40.0 * std::exp(-t / 0.01))) * attackDecay(t, 0.001, 0.045);
        const double v = (0.8 * n + 0.6 * body) * gate(t, total / kSampleRate, 0.0, 0.04);
        bus.addPanned(start + i, v * level, -0.08);
      }
      break;
    }
    case Drum::ClosedHat:
    case Drum::OpenHat: {
      // The hats differ only in duration and decay. Hits are only added to the bus, so a closed
      // hat does not cut off an open one still ringing.
      const bool open = drum == Drum::OpenHat;
      Svf hp;
      const long total = seconds(open ? 0.3 : 0.06);
      const double tau = open ? 0.09 : 0.016;
      for (long i = 0; i < total; ++i) {
        const double t = i / kSampleRate;
        const double v = hp.process(noise.next(), 7500.0, 0.8).high * attackDecay(t, 0.0005, tau) *
                         gate(t, total / kSampleRate, 0.0, 0.01);
        bus.addPanned(start + i, v * level, 0.35);
      }
      break;
    }
    case Drum::Crash: {
      Svf hp;
      // The changed seed gives the right side noise of its own; with the same seed it would draw
      // the same values as the left.
      Noise other(seed ^ 0xC0FFEEu);
      const long total = seconds(1.6);
      for (long i = 0; i < total; ++i) {
        const double t = i / kSampleRate;
        const double env = attackDecay(t, 0.002, 0.45) * gate(t, total / kSampleRate, 0.0, 0.2);
        const double l = hp.process(noise.next(), 5000.0, 0.7).high;
        const double r = other.next();
        // the right side brighter and noisier than the left, for width
        bus.add(start + i, 0.8 * l * env * level, 0.5 * (l + 0.6 * r) * env * level);
      }
      break;
    }
  }
}

}  // namespace assetgen
