// The battle's sounds: the shot leaving the gun, its blast, and a man dying.
#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace assetgen {

Samples makeShootSound() {
  // A dull thump under a hiss that falls away as the shell leaves: short and
  // bright beside the blast. The thump is pitched where a laptop's speakers still
  // move air, and driven into a soft clip whose overtones carry it further.
  Samples s(kShootLength);
  Noise noise(0x5400u);
  Svf hiss, popTone;
  OnePole clickHp;
  Phase thump, pop;
  for (int i = 0; i < kShootLength; ++i) {
    const double t = i / kSampleRate;
    const double drive = 2.5 * sine(thump.step(110.0 + 260.0 * std::exp(-t / 0.018)));
    const double body = std::tanh(drive) * attackDecay(t, 0.002, 0.03);
    const double popv =
        popTone
            .process(pulse(pop.step(720.0 - 360.0 * std::min(t / 0.04, 1.0)), pop.increment(), 0.5),
                     2200.0, 0.8)
            .low *
        attackDecay(t, 0.001, 0.015);
    const double n = noise.next();
    const double air = hiss.process(n, 1300.0 + 4200.0 * std::exp(-t / 0.04), 1.1).band *
                       attackDecay(t, 0.003, 0.05);
    const double click = clickHp.highpass(n, 2000.0) * attackDecay(t, 0.0006, 0.0025);
    s[i] = static_cast<float>(0.55 * body + 0.3 * popv + 1.2 * air + 0.2 * click);
  }
  fadeEdges(s, 96, 882);
  levelTo(s, kShootLoudness, kPeakCeiling);
  return s;
}

Samples makeExplosionSound() {
  // The shell striking: a boom that drops in pitch, noise closing down from a
  // bright crack to a low rumble, and a scatter of debris in the first instants.
  // Longer and darker than the shot. The boom is driven into a soft clip and the
  // rumble sits in the low mids, so small speakers, which give little below
  // 200 Hz, still play a blast with weight.
  Samples s(kExplosionLength);
  Noise noise(0xB00Bu), debris(0xDEB5u);
  Svf blast, grit, rumble, rumbleFloor;
  Phase boom;
  double grain = 0.0, spark = 0.0;
  for (int i = 0; i < kExplosionLength; ++i) {
    const double t = i / kSampleRate;
    const double n = noise.next();
    const double crack = blast.process(n, 420.0 + 4000.0 * std::exp(-t / 0.055), 0.8).low *
                         attackDecay(t, 0.002, 0.15);
    const double murk = rumble.process(n, 240.0 + 260.0 * std::exp(-t / 0.12), 1.4).band;
    const double low =
        rumbleFloor.process(murk, 140.0, 0.7).high * 3.0 * attackDecay(t, 0.01, 0.22);
    const double drive = 3.0 * sine(boom.step(70.0 + 110.0 * std::exp(-t / 0.08)));
    const double bass = std::tanh(drive) * attackDecay(t, 0.004, 0.17);
    // Debris: short grains of mid-band noise, thinning out and gone by 0.3 s. Each
    // grain rises over about a millisecond, so none of them clicks.
    if (t < 0.3 && debris.unit() < 0.0025 * (1.0 - t / 0.3))
      grain = (0.6 + 0.4 * debris.unit()) * std::exp(-t / 0.08);
    grain *= 0.9985;
    spark += 0.02 * (grain - spark);
    const double bits = spark * grit.process(n, 2600.0, 1.4).band;
    s[i] = static_cast<float>(1.0 * crack + 0.9 * low + 0.4 * bass + 0.9 * bits);
  }
  fadeEdges(s, 32, 1764);
  levelTo(s, kBlastLoudness, kPeakCeiling);
  return s;
}

Samples makeExplosion2Sound() {
  // A man caught in the blast: a wet splat, a falling wail, and a crunchy,
  // lower-rate crackle, so it stands apart from the shell's own blast that plays
  // with it.
  Samples s(kExplosion2Length);
  Noise noise(0xDEADu);
  Svf splat, wailLp, crunchLp;
  OnePole offset;
  Phase wail, vib, thud;
  double held = 0.0;
  int holdCount = 0;
  for (int i = 0; i < kExplosion2Length; ++i) {
    const double t = i / kSampleRate;
    const double n = noise.next();
    const double sp = splat.process(n, 1300.0, 1.6).band * attackDecay(t, 0.001, 0.045);
    const double f = 640.0 * std::pow(2.0, -3.2 * t / 0.6) * (1.0 + 0.03 * sine(vib.step(9.0)));
    double w = pulse(wail.step(f), wail.increment(), 0.4);
    w = wailLp.process(w, 2400.0, 0.9).low * attackDecay(t - 0.008, 0.012, 0.26);
    if (holdCount-- <= 0) {
      held = n;
      holdCount = 17;  // about 2.6 kHz
    }
    const double cr = crunchLp.process(held, 3200.0, 0.7).low * attackDecay(t, 0.002, 0.11);
    const double body =
        sine(thud.step(40.0 + 50.0 * std::exp(-t / 0.05))) * attackDecay(t, 0.003, 0.12);
    // The thud's sine starts at phase zero and dies away, and the crackle holds
    // few enough noise values to lean to one side: both leave a small offset,
    // which a high-pass far below the thud takes out.
    s[i] = static_cast<float>(offset.highpass(1.0 * sp + 0.55 * w + 0.6 * cr + 0.7 * body, 20.0));
  }
  fadeEdges(s, 32, 1764);
  levelTo(s, kDeathLoudness, kPeakCeiling);
  return s;
}

}  // namespace assetgen
