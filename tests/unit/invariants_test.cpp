// Every frame of many matches keeps the rules of match_invariants.h (men within
// columns 1 to 397, power within 0 to 32 after every control step, one shot at a
// time, the turn passed only by AdvTurn, a living man selected on turn, no man
// killed by his own side's shot): computer matches with random seeds, and matches
// whose human teams a random player drives through the polled input. The long run
// of the same checks is the soak program (scripts/soak.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "battle/match.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/support/headless_game.h"
#include "tests/unit/match_invariants.h"
#include "tests/unit/test_support.h"

using namespace platform;
namespace mi = match_invariants;

namespace {

class InvariantsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadStartupSounds();  // launches are counted by their sound
    team = {nullptr, nullptr};
  }

  void StartMatch(uint32_t seed, int a, int b) { StartSeededMatch(seed, a, b); }

  static void ExpectNoneBroken(const mi::Checker& checker, uint32_t seed) {
    for (int r = 0; r < mi::kRuleCount; ++r)
      EXPECT_EQ(checker.counts[r], 0) << mi::RuleName(r) << ", seed " << seed;
    for (const mi::Broken& b : checker.broken())
      ADD_FAILURE() << "seed " << seed << ", frame " << b.frame << ": " << mi::RuleName(b.rule)
                    << " (" << b.detail << ")";
  }
};

TEST_F(InvariantsTest, ComputerMatchesKeepTheRulesInEveryFrame) {
  // Stalemates (two computers digging the same tunnel for ever) are cut off early:
  // the rules are checked all the same up to there.
  constexpr int kMatches = SampleSize(240);
  constexpr int64_t kCap = 40000;
  int ended = 0;
  for (uint32_t seed = 1; seed <= kMatches; ++seed) {
    StartMatch(seed, 0, 0);
    mi::Checker checker(be());
    checker.Begin();
    for (int64_t f = 0; gameOn != 0 && f < kCap; ++f) checker.Frame(nullptr);
    ended += gameOn == 0;
    ExpectNoneBroken(checker, seed);
    if (HasFailure()) break;  // one match's report is enough to go on
  }
  EXPECT_GE(ended, kMatches * 3 / 4);
}

struct Game {
  const char* name;
  int a, b;  // InitGame's arguments: a makes team 1 human, b team 0
};
void PrintTo(const Game& g, std::ostream* os) { *os << g.name; }

class RandomPlayerTest : public InvariantsTest, public ::testing::WithParamInterface<Game> {};

TEST_P(RandomPlayerTest, KeepsTheRulesInEveryFrame) {
  constexpr int kMatches = 20;
  constexpr int64_t kCap = 6000;  // a human winner plays on until EXIT
  // What the player reached, so that the rules were checked where the controls act.
  int64_t humanShots = 0, steps = 0, dragFrames = 0, aimTurns = 0, frames = 0;
  for (uint32_t seed = 1000; seed < 1000 + kMatches; ++seed) {
    StartMatch(seed, GetParam().a, GetParam().b);
    mi::Checker checker(be());
    mi::RandomPlayer player(seed);
    checker.Begin();
    for (int64_t f = 0; gameOn != 0 && f < kCap; ++f) {
      const TTeam& onTurn = *team[1 - std::max(TTeam::turn, 0)];
      const bool human = onTurn.human != 0 && !shot;
      const int x = onTurn.men[onTurn.nMan]->x;
      const float angle = TTeam::angle;
      const int64_t shots = checker.shotsLaunched;
      checker.Frame(&player);
      ++frames;
      if (!human) continue;
      humanShots += checker.shotsLaunched - shots;
      steps += onTurn.men[onTurn.nMan]->x != x;
      dragFrames += TTeam::dMode == 1;
      aimTurns += TTeam::angle != angle && TTeam::dMode == 0 && !shot;
    }
    ExpectNoneBroken(checker, seed);
    if (HasFailure()) break;
  }
  RecordProperty("human_shots", std::to_string(humanShots));
  RecordProperty("steps", std::to_string(steps));
  RecordProperty("drag_frames", std::to_string(dragFrames));
  RecordProperty("aim_turns", std::to_string(aimTurns));
  RecordProperty("frames", std::to_string(frames));
  EXPECT_GT(humanShots, 0);
  EXPECT_GT(steps, 0);
  EXPECT_GT(dragFrames, 0);
  EXPECT_GT(aimTurns, 0);
}

INSTANTIATE_TEST_SUITE_P(Games, RandomPlayerTest,
                         ::testing::Values(Game{"OnePlayerTopTeam", 1, 0}, Game{"TwoPlayers", 1, 1},
                                           Game{"OnePlayerBottomTeam", 0, 1}),
                         CaseName());

}  // namespace
