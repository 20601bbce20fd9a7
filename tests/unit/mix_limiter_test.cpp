// The mix of the game's own sounds where they overlap most: a blast with the men
// it kills over the match's music and the shot's tail, a refusal on the menu's
// music at its loudest. Each is mixed as SDL2_mixer mixes (every channel scaled by
// its volume out of 128 and added with saturation in 16 bits), at full level as it
// was and at the limiter's mix level followed by the limiter, as it is now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "platform/files/resources.h"
#include "platform/sound/mix_limiter.h"
#include "platform/sound/sound.h"

using namespace platform;

namespace {

constexpr int kRate = 44100;

// The sound as the device plays it: stereo at 44100 Hz (a mono sound on both sides).
const std::vector<int16_t>& Stereo(const std::string& name) {
  static std::map<std::string, std::vector<int16_t>> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  RegisterEmbeddedFiles();
  const Resource* r = FindResource(name.c_str());
  std::vector<int16_t> out;
  if (r != nullptr) {
    const Pcm pcm = DecodeVorbis(r->data, static_cast<size_t>(r->length));
    EXPECT_EQ(pcm.rate, kRate) << name;
    for (int64_t i = 0; i < pcm.frames; ++i)
      for (int c = 0; c < 2; ++c)
        out.push_back(
            pcm.samples[static_cast<size_t>(i * pcm.channels + (pcm.channels > 1 ? c : 0))]);
  }
  EXPECT_FALSE(out.empty()) << name;
  return cache.emplace(name, std::move(out)).first->second;
}

// The frame where a sound is loudest.
size_t LoudestFrame(const std::vector<int16_t>& s) {
  size_t best = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(static_cast<int>(s[i])) > std::abs(static_cast<int>(s[best]))) best = i;
  return best / 2;
}

struct Voice {
  const char* sound;
  float volume;   // the game's channel volume, 0..1
  double startS;  // when it starts in the stretch mixed; the music is playing
                  // already, at 0.1 s before its loudest moment
};

// `seconds` of the voices mixed the mixer's way, each channel at `level` of its volume.
std::vector<int16_t> Mix(const std::vector<Voice>& voices, double seconds, float level) {
  const size_t frames = static_cast<size_t>(seconds * kRate);
  std::vector<int16_t> out(frames * 2, 0);
  for (const Voice& v : voices) {
    const std::vector<int16_t>& s = Stereo(v.sound);
    const int volume = static_cast<int>(std::lround(v.volume * level * 128.0f));
    const int64_t first = std::string(v.sound) == "music.ogg"
                              ? -(static_cast<int64_t>(LoudestFrame(s)) - kRate / 10)
                              : static_cast<int64_t>(std::llround(v.startS * kRate));
    for (size_t f = 0; f < frames; ++f) {
      const int64_t at = static_cast<int64_t>(f) - first;
      if (at < 0 || static_cast<size_t>(at) * 2 + 1 >= s.size()) continue;
      for (int c = 0; c < 2; ++c) {
        const int sum = out[f * 2 + c] + s[static_cast<size_t>(at) * 2 + c] * volume / 128;
        out[f * 2 + c] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
      }
    }
  }
  return out;
}

std::vector<int16_t> MixNow(const std::vector<Voice>& voices, double seconds) {
  std::vector<int16_t> mixed = Mix(voices, seconds, MixLimiter::kMixLevel);
  MixLimiter limiter(kRate);
  limiter.Process(mixed.data(), mixed.size() / 2, 2);
  return mixed;
}

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (const int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

struct MixCase {
  const char* name;
  std::vector<Voice> voices;
  double seconds;
  bool clippedAtFullLevel;  // the case as it was mixed before: reaching full scale
};
void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

class MixLimiterTest : public ::testing::TestWithParam<MixCase> {};
class UnlimitedMixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixLimiterTest, NoSampleReachesFullScale) {
  const MixCase& c = GetParam();
  const int before = Peak(Mix(c.voices, c.seconds, 1.0f));
  EXPECT_EQ(before >= 32767, c.clippedAtFullLevel)
      << "the case mixed at full level: peak " << before;
  const int now = Peak(MixNow(c.voices, c.seconds));
  EXPECT_LE(now, std::lround(MixLimiter::kCeiling)) << "peak " << now << " of 32767";
}

// Where the sum stays under the ceiling the mix is what it was at full level:
// the same loudness and balance, within one step of the mixer's volume (1/64 of
// each sound at half level, where it was 1/128) and the rounding of its sums.
TEST_P(UnlimitedMixTest, BelowTheCeilingTheMixIsUnchanged) {
  const MixCase& c = GetParam();
  const std::vector<int16_t> full = Mix(c.voices, c.seconds, 1.0f);
  const std::vector<int16_t> now = MixNow(c.voices, c.seconds);
  ASSERT_LT(Peak(full), static_cast<int>(MixLimiter::kCeiling));
  int allowed = 0;
  for (const Voice& v : c.voices) allowed += Peak(Stereo(v.sound)) / 64 + 2;
  int worst = 0;
  for (size_t i = 0; i < full.size(); ++i) worst = std::max(worst, std::abs(full[i] - now[i]));
  EXPECT_LE(worst, allowed);
}

// In a match the music has faded to 0.15; the shot sounds as it leaves, the
// blast where it lands, and a second blast for each man it kills.
const MixCase kBlastKillingThreeMen{"BlastKillingThreeMenOverTheMatchMusic",
                                    {{"music.ogg", 0.15f, 0},
                                     {"shoot.ogg", 1, 0.0},
                                     {"explosion.ogg", 1, 0.1},
                                     {"explosion2.ogg", 1, 0.1},
                                     {"explosion2.ogg", 1, 0.1},
                                     {"explosion2.ogg", 1, 0.1}},
                                    2.0,
                                    true};
const MixCase kBlastKillingOneMan{
    "BlastKillingOneManOverTheMatchMusic",
    {{"music.ogg", 0.15f, 0}, {"explosion.ogg", 1, 0.1}, {"explosion2.ogg", 1, 0.1}},
    2.0,
    true};
const MixCase kRefusalOnTheMenuMusic{"RefusalOnTheMenuMusicAtItsLoudest",
                                     {{"music.ogg", 1.0f, 0}, {"noselect.ogg", 1, 0.1}},
                                     1.0,
                                     false};
const MixCase kMenuMusicAlone{"TheMenuMusicAlone", {{"music.ogg", 1.0f, 0}}, 3.0, false};
const MixCase kShotOverTheMatchMusic{
    "AShotOverTheMatchMusic", {{"music.ogg", 0.15f, 0}, {"shoot.ogg", 1, 0.1}}, 1.0, false};

const auto kCaseName = [](const auto& tested) { return std::string(tested.param.name); };
INSTANTIATE_TEST_SUITE_P(Overlaps, MixLimiterTest,
                         ::testing::Values(kBlastKillingThreeMen, kBlastKillingOneMan,
                                           kRefusalOnTheMenuMusic, kMenuMusicAlone,
                                           kShotOverTheMatchMusic),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(UnderTheCeiling, UnlimitedMixTest,
                         ::testing::Values(kRefusalOnTheMenuMusic, kMenuMusicAlone,
                                           kShotOverTheMatchMusic),
                         kCaseName);

}  // namespace
