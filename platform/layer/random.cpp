// The game's random generator: xoshiro-style 64-bit state, seeded by SeedRnd.
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/layer/random_state.h"
#include "platform/platform.h"

namespace platform {
namespace {

uint64_t state = 0x2545F4914F6CDD1DULL;

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A uniform double in [0, 1) with 53 random bits.
double Next01() { return static_cast<double>(SplitMix(state) >> 11) * 0x1.0p-53; }

}  // namespace

uint64_t& RandomGeneratorState() { return state; }

void SeedRnd(int64_t seed) { state = static_cast<uint64_t>(seed) * 0xD1B54A32D192ED03ULL + 1; }

int Rand(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  const int64_t span = static_cast<int64_t>(hi) - lo + 1;
  return static_cast<int>(lo + static_cast<int64_t>(Next01() * static_cast<double>(span)));
}

double Rnd(double lo, double hi) {
  const double r = lo + Next01() * (hi - lo);
  return r < hi || hi <= lo ? r : lo;  // rounding must never reach the upper end
}

double Sin(double degrees) { return std::sin(degrees * M_PI / 180.0); }
double Cos(double degrees) { return std::cos(degrees * M_PI / 180.0); }
double ATan(double x) { return std::atan(x) * 180.0 / M_PI; }
double ATan2(double y, double x) { return std::atan2(y, x) * 180.0 / M_PI; }

}  // namespace platform
