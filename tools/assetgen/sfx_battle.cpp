// The battle's sounds: the shot leaving the gun, its blast, and a man dying.
#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace assetgen {

Samples makeShootSound() {
    // A dull thump under a hiss that falls away as the shell leaves.
    Samples s(kShootLength);
    Noise noise(0x5400u);
    Svf hiss;
    OnePole clickHp;
    Phase thump, pop;
    for (int i = 0; i < kShootLength; ++i) {
        const double t = i / kSampleRate;
        const double body = sine(thump.step(45.0 + 120.0 * std::exp(-t / 0.03))) * attackDecay(t, 0.002, 0.06);
        const double popv = pulse(pop.step(240.0 - 120.0 * std::min(t / 0.05, 1.0)), pop.increment(), 0.5) *
                            attackDecay(t, 0.001, 0.02);
        const double n = noise.next();
        const double air = hiss.process(n, 700.0 + 3800.0 * std::exp(-t / 0.05), 1.1).band *
                           attackDecay(t, 0.004, 0.085);
        const double click = clickHp.highpass(n, 2000.0) * std::exp(-t / 0.0025);
        s[i] = static_cast<float>(0.9 * body + 0.18 * popv + 1.1 * air + 0.35 * click);
    }
    fadeEdges(s, 32, 882);
    levelTo(s, kShootLoudness, kPeakCeiling);
    return s;
}

Samples makeExplosionSound() {
    // The shell striking: a boom that drops in pitch, noise closing down from a
    // bright crack to a low rumble, and a scatter of debris in the first instants.
    Samples s(kExplosionLength);
    Noise noise(0xB00Bu), debris(0xDEB5u);
    Svf blast, grit;
    OnePole rumble1, rumble2;
    Phase boom;
    double grain = 0.0, spark = 0.0;
    for (int i = 0; i < kExplosionLength; ++i) {
        const double t = i / kSampleRate;
        const double n = noise.next();
        const double crack = blast.process(n, 170.0 + 4200.0 * std::exp(-t / 0.055), 0.8).low *
                             attackDecay(t, 0.002, 0.15);
        const double low = rumble2.lowpass(rumble1.lowpass(n, 140.0), 140.0) * 3.0 * attackDecay(t, 0.01, 0.22);
        const double bass = sine(boom.step(36.0 + 64.0 * std::exp(-t / 0.08))) * attackDecay(t, 0.004, 0.17);
        // Debris: short grains of mid-band noise, thinning out and gone by 0.3 s. Each
        // grain rises over about a millisecond, so none of them clicks.
        if (t < 0.3 && debris.unit() < 0.0025 * (1.0 - t / 0.3)) grain = (0.6 + 0.4 * debris.unit()) * std::exp(-t / 0.08);
        grain *= 0.9985;
        spark += 0.02 * (grain - spark);
        const double bits = spark * grit.process(n, 2600.0, 1.4).band;
        s[i] = static_cast<float>(1.0 * crack + 0.9 * low + 0.8 * bass + 0.9 * bits);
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
        const double body = sine(thud.step(40.0 + 50.0 * std::exp(-t / 0.05))) * attackDecay(t, 0.003, 0.12);
        s[i] = static_cast<float>(1.0 * sp + 0.55 * w + 0.6 * cr + 0.7 * body);
    }
    fadeEdges(s, 32, 1764);
    levelTo(s, kDeathLoudness, kPeakCeiling);
    return s;
}

}  // namespace assetgen
