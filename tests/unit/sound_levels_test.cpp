// What the embedded sounds sound like, measured on the samples the game decodes:
// no offset that would push a speaker off centre, effects that small laptop
// speakers can play (they give little below about 200 Hz), a refusal buzz that
// is heard over the menu music, a shot told apart from the blast at once, and a
// music loop that joins without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/resources.h"
#include "platform/sound/sound.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

constexpr double kRate = 44100.0;

// One channel of a decoded sound, full scale = 1.
using Channel = std::vector<double>;

struct Decoded {
  std::vector<Channel> channels;
  long nominalBitRate = 0;
};

// The Vorbis identification header opens the first page: after the 27-byte page
// header and its segment table come 0x01 "vorbis", the version, the channel
// count, the rate, and the maximum, nominal and minimum bit rates.
long NominalBitRate(const Resource& r) {
  const unsigned char* page = r.data;
  const unsigned char* packet = page + 27 + page[26];
  const unsigned char* nominal = packet + 7 + 4 + 1 + 4 + 4;
  return static_cast<long>(
      static_cast<uint32_t>(nominal[0]) | static_cast<uint32_t>(nominal[1]) << 8 |
      static_cast<uint32_t>(nominal[2]) << 16 | static_cast<uint32_t>(nominal[3]) << 24);
}

// Decoded once per run: the music alone is 1.9 million frames.
const Decoded& Decode(const std::string& name) {
  static std::map<std::string, Decoded> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  Decoded d;
  const Resource* r = FindResource(name.c_str());
  if (r != nullptr) {
    const Pcm pcm = DecodeVorbis(r->data, static_cast<size_t>(r->length));
    d.channels.assign(static_cast<size_t>(pcm.channels), Channel(static_cast<size_t>(pcm.frames)));
    for (int64_t i = 0; i < pcm.frames; ++i)
      for (int c = 0; c < pcm.channels; ++c)
        d.channels[c][i] = pcm.samples[static_cast<size_t>(i * pcm.channels + c)] / 32768.0;
    d.nominalBitRate = NominalBitRate(*r);
  }
  return cache.emplace(name, std::move(d)).first->second;
}

// The energy spectrum of a stretch of samples, zero-padded to `size` (a power of
// two, at least the stretch's length) by a plain radix-2 FFT. Bin k is k * rate /
// size Hz; only the bins up to half the rate are kept. Padding two stretches to
// the same size makes their bins and their energies directly comparable.
std::vector<double> EnergySpectrum(const double* x, size_t n, size_t size) {
  std::vector<std::complex<double>> a(size);
  for (size_t i = 0; i < n; ++i) a[i] = x[i];
  for (size_t i = 1, j = 0; i < size; ++i) {  // bit-reversed order
    size_t bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= size; len <<= 1) {
    const std::complex<double> w =
        std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < size; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> e(size / 2 + 1);
  for (size_t k = 0; k < e.size(); ++k) e[k] = std::norm(a[k]);
  return e;
}

size_t PowerOfTwoFor(size_t n) {
  size_t size = 1;
  while (size < n) size <<= 1;
  return size;
}

std::vector<double> EnergySpectrum(const Channel& x) {
  return EnergySpectrum(x.data(), x.size(), PowerOfTwoFor(x.size()));
}

// Energy of the bins from lo (inclusive) to hi (exclusive), in Hz.
double BandEnergy(const std::vector<double>& e, double lo, double hi) {
  const double binHz = kRate / (2.0 * static_cast<double>(e.size() - 1));
  double sum = 0.0;
  for (size_t k = 0; k < e.size(); ++k) {
    const double f = static_cast<double>(k) * binHz;
    if (f >= lo && f < hi) sum += e[k];
  }
  return sum;
}

double TotalEnergy(const std::vector<double>& e) { return BandEnergy(e, 0.0, kRate); }

double Db(double energyRatio) { return 10.0 * std::log10(energyRatio); }

// Octave bands from 62.5 Hz up to 16 kHz.
struct Band {
  double lo, hi;
};
std::vector<Band> Octaves() {
  std::vector<Band> b;
  for (double lo = 62.5; lo < 16000.0; lo *= 2.0) b.push_back({lo, 2.0 * lo});
  return b;
}

// Seconds from the first sample until the level, smoothed over 5 ms, has fallen
// 20 dB below its loudest.
double DecayTime(const Channel& x) {
  const size_t w = 220;
  std::vector<double> level(x.size(), 0.0);
  double acc = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    acc += x[i] * x[i];
    if (i >= w) acc -= x[i - w] * x[i - w];
    level[i] = acc;
  }
  const size_t loudest =
      static_cast<size_t>(std::max_element(level.begin(), level.end()) - level.begin());
  size_t i = loudest;
  while (i < level.size() && level[i] > level[loudest] / 100.0) ++i;
  return static_cast<double>(i) / kRate;
}

// The brightness of a sound: the energy-weighted mean frequency of its spectrum.
double CentroidHz(const Channel& x) {
  const std::vector<double> e = EnergySpectrum(x);
  const double binHz = kRate / (2.0 * static_cast<double>(e.size() - 1));
  double weighted = 0.0, total = 0.0;
  for (size_t k = 0; k < e.size(); ++k) {
    weighted += e[k] * static_cast<double>(k) * binHz;
    total += e[k];
  }
  return weighted / total;
}

struct SoundCase {
  const char* name;
  long nominalBitRate;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

std::string NameOf(const char* file) {
  const std::string n = file;
  return n.substr(0, n.find('.'));
}

class SoundLevelTest : public GameTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundLevelTest, KeepsItsNominalBitRate) {
  const SoundCase& c = GetParam();
  EXPECT_EQ(Decode(c.name).nominalBitRate, c.nominalBitRate);
}

// An offset in the samples keeps a speaker's cone pushed to one side and turns
// every start and stop of the sound into a thump. Every second is looked at on
// its own, the last one ending with the sound; a sound shorter than a second is
// looked at whole.
TEST_P(SoundLevelTest, HasNoOffsetInAnySecond) {
  const SoundCase& c = GetParam();
  const Decoded& d = Decode(c.name);
  ASSERT_FALSE(d.channels.empty());
  const size_t second = static_cast<size_t>(kRate);
  for (size_t ch = 0; ch < d.channels.size(); ++ch) {
    const Channel& x = d.channels[ch];
    const size_t len = std::min(second, x.size());
    double worst = 0.0, where = 0.0;
    for (size_t start = 0; start < x.size(); start += second) {
      const size_t from = std::min(start, x.size() - len);
      double sum = 0.0;
      for (size_t i = from; i < from + len; ++i) sum += x[i];
      const double offset = sum / static_cast<double>(len);
      if (std::fabs(offset) > std::fabs(worst))
        worst = offset, where = static_cast<double>(from) / kRate;
    }
    EXPECT_LT(std::fabs(worst), 0.002)
        << c.name << " channel " << ch << ", the second from " << where << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllSounds, SoundLevelTest,
    ::testing::Values(SoundCase{"select.ogg", 96000}, SoundCase{"noselect.ogg", 96000},
                      SoundCase{"flip.ogg", 96000}, SoundCase{"music.ogg", 160000},
                      SoundCase{"explosion.ogg", 96000}, SoundCase{"explosion2.ogg", 96000},
                      SoundCase{"shoot.ogg", 96000}),
    [](const auto& tested) { return NameOf(tested.param.name); });

// Every sound but the music, which loops and is no effect.
class EffectLevelTest : public GameTest, public ::testing::WithParamInterface<const char*> {};

// Laptop speakers give little below about 200 Hz: what an effect carries there
// comes out as nothing, so at least a third of it must lie above.
TEST_P(EffectLevelTest, CarriesAThirdOfItsEnergyAbove200Hz) {
  const char* name = GetParam();
  const std::vector<double> e = EnergySpectrum(Decode(name).channels.at(0));
  EXPECT_GE(BandEnergy(e, 200.0, kRate) / TotalEnergy(e), 1.0 / 3.0) << name;
}

// An effect begins and ends in silence: a first or last sample far from zero is
// a step that the speaker plays as a click.
TEST_P(EffectLevelTest, StartsAndEndsNearSilence) {
  const char* name = GetParam();
  const Channel& x = Decode(name).channels.at(0);
  ASSERT_FALSE(x.empty());
  EXPECT_LT(std::fabs(x.front()), 0.01) << name;
  EXPECT_LT(std::fabs(x.back()), 0.01) << name;
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectLevelTest,
                         ::testing::Values("select.ogg", "noselect.ogg", "flip.ogg",
                                           "explosion.ogg", "explosion2.ogg", "shoot.ogg"),
                         [](const auto& tested) { return NameOf(tested.param); });

// The menu plays the refusal at full volume over the music at the level its
// fade-in ends on. In the octave where the refusal has most of its energy it
// must stand 6 dB above the music wherever in the loop the click falls: every
// stretch of the music as long as the refusal, at half its length apart, in
// either channel (a mono effect plays the same in both).
TEST_F(GameTest, RefusalStandsSixDecibelsOverTheMenuMusic) {
  constexpr double kMenuMusicVolume = 1.0099994;  // the menu's fade-in, 101 steps of 0.01f
  const Channel& refusal = Decode("noselect.ogg").channels.at(0);
  const Decoded& music = Decode("music.ogg");
  ASSERT_EQ(music.channels.size(), 2u);
  const size_t n = refusal.size(), size = PowerOfTwoFor(n);
  const std::vector<double> own = EnergySpectrum(refusal.data(), n, size);
  Band main{0.0, 0.0};
  double mainEnergy = 0.0;
  for (const Band& b : Octaves()) {
    const double e = BandEnergy(own, b.lo, b.hi);
    if (e > mainEnergy) mainEnergy = e, main = b;
  }
  double loudest = 0.0, where = 0.0;
  for (const Channel& x : music.channels)
    for (size_t start = 0; start + n <= x.size(); start += n / 2) {
      const double e = BandEnergy(EnergySpectrum(x.data() + start, n, size), main.lo, main.hi) *
                       kMenuMusicVolume * kMenuMusicVolume;
      if (e > loudest) loudest = e, where = static_cast<double>(start) / kRate;
    }
  const double margin = Db(mainEnergy / loudest);
  RecordProperty("margin_db", std::to_string(margin));
  EXPECT_GE(margin, 6.0) << "octave from " << main.lo << " Hz; the music is loudest there at "
                         << where << " s";
}

// The shot and the blast of the same shell follow each other closely: the shot
// must be over sooner and sit higher, so that the two are told apart at once.
TEST_F(GameTest, ShotIsShorterAndBrighterThanTheBlast) {
  const Channel& shot = Decode("shoot.ogg").channels.at(0);
  const Channel& blast = Decode("explosion.ogg").channels.at(0);
  EXPECT_LT(DecayTime(shot), 0.5 * DecayTime(blast));
  EXPECT_GT(CentroidHz(shot), 2.0 * CentroidHz(blast));
}

// The music loops for the whole run: the step from its last frame back to its
// first must look like any other step of the music around it, not a click.
TEST_F(GameTest, MusicLoopJoinsWithoutASeam) {
  const Decoded& music = Decode("music.ogg");
  ASSERT_EQ(music.channels.size(), 2u);
  constexpr size_t kAround = 32;
  for (const Channel& x : music.channels) {
    ASSERT_GT(x.size(), 2 * kAround);
    double steps = 0.0;
    for (size_t i = 1; i < kAround; ++i) {
      steps = std::max(steps, std::fabs(x[i] - x[i - 1]));
      steps = std::max(steps, std::fabs(x[x.size() - i] - x[x.size() - i - 1]));
    }
    EXPECT_LE(std::fabs(x.front() - x.back()), 2.0 * steps);
  }
}

}  // namespace
