// Whole computer-against-computer matches, logic only: the terrain, both teams
// and the shot, in the main loop's order, on the headless platform. Items are
// match frames, so items per second is frames per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "assets/embedded.h"
#include "battle/level.h"
#include "battle/match.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "palette/palette.h"
#include "platform/backend.h"
#include "platform/files/resources.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/support/headless_game.h"

using namespace platform;

namespace {

// Two sides can dig and refill the same tunnel for ever; such a match is cut
// off here (the longest won matches take under 100,000 frames).
constexpr int64_t kFrameCap = 200000;

std::shared_ptr<HeadlessBackend> StartHeadless() {
  auto backend = StartHeadlessGame();
  SeedRnd(12345);
  return backend;
}

void BM_ComputerMatchLogic(benchmark::State& state) {
  const auto backend = StartHeadless();
  int64_t frames = 0;
  int64_t matches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    InitGame(0, 0);  // terrain decoding is not match logic
    state.ResumeTiming();
    int64_t n = 0;
    while (gameOn != 0 && n < kFrameCap) {
      level->Logic();
      team[0]->Logic();
      team[1]->Logic();
      if (shot) shot->Logic();
      ++n;
    }
    frames += n;
    ++matches;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_match"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(matches));
  ResetGlobals();
  ResetPlatformState();
}
BENCHMARK(BM_ComputerMatchLogic)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
