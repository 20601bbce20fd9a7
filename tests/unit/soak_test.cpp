// Many computer-against-computer matches played headless: every turn ends within
// the time its rules allow, a won match ends 181 frames after the victory, no
// shot ever kills a man of the side that fired it, and every match's objects are
// released when the next one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/match.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/team_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// The longest a computer turn can take, from the frame the turn passes to the
// frame the next pass happens: the aim on the first frame, one more frame for
// every retry at a target out of reach, 120 frames of shown aim, the flight, and
// 20 frames of the fading explosion.
// A computer shot leaves at under 32 pixels a frame and gains one pixel a frame
// toward its own side, so it stops climbing within 32 frames and then falls out
// of the 400-pixel field within 28 more (28 * 29 / 2 > 400): 64 frames bound
// every flight, the explosion frame included.
constexpr int kFlightFrames = 64;
constexpr int kFadeFrames = 20;
// Retries end with a reachable pick or the one-in-a-hundred random shot; a run
// of 1000 retries has odds of 0.99^1000, about 4 in 100,000.
constexpr int kRetryFrames = 1000;
constexpr int kTurnFrames = 1 + kRetryFrames + 120 + kFlightFrames + kFadeFrames;
// The computer aims at the men, not at the ground between, so two sides can dig
// and refill the same tunnel for ever: a match without a winner after this many
// turns is counted as such a stalemate and left.
constexpr int kStalemateTurns = 400;
constexpr int kWaitAfterVictory = 181;

struct Alive {
  std::array<std::array<int, 8>, 2> live{};
  void Take() {
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 8; ++i) live[t][i] = team[t]->men[i]->live;
  }
};

bool Wiped(const TTeam& t) {
  return std::none_of(t.men.begin(), t.men.end(), [](const auto& m) { return m->live != 0; });
}

class SoakTest : public GameTest {
 protected:
  void DrawFrame() {
    Cls();
    DoScreen();
    const int notOnTurn = std::max(TTeam::turn, 0);
    level->Draw();
    team[notOnTurn]->Draw();
    team[1 - notOnTurn]->Draw();
    if (shot) shot->Draw();
    Flip();
  }
};

TEST_F(SoakTest, ComputerMatchesKeepTheirTimingAndNeverHitTheirOwn) {
  LoadStartupSounds();
  constexpr int kMatches = SampleSize(200);
  constexpr int kDrawnMatches = 3;  // also drawn in full, frame by frame
  std::weak_ptr<TLevel> lastLevel;
  std::weak_ptr<TTeam> lastTeams[2];
  std::weak_ptr<TMan> lastMan;
  int won = 0;
  for (int match = 0; match < kMatches; ++match) {
    SCOPED_TRACE(testing::Message() << "match " << match);
    demoMode = 1;
    InitGame(0, 0);
    // Nothing of the last match outlives the new one's start.
    EXPECT_TRUE(lastLevel.expired());
    EXPECT_TRUE(lastTeams[0].expired());
    EXPECT_TRUE(lastTeams[1].expired());
    EXPECT_TRUE(lastMan.expired());

    int frames = 0, turns = 0, turnFrames = 0, sinceVictory = 0;
    Alive before;
    while (gameOn != 0 && turns < kStalemateTurns) {
      before.Take();
      const bool shotBefore = shot != nullptr;
      const bool wonBefore = victory != 0;
      team_fixtures::MatchFrame();
      if (match < kDrawnMatches)
        DrawFrame();
      else
        DoScreen();
      ++frames;
      ++turnFrames;
      if (wonBefore) ++sinceVictory;

      for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 8; ++i) {
          if (before.live[t][i] == 0 || team[t]->men[i]->live != 0) continue;
          // Men die only in the frame a shot explodes, and only on the other side.
          ASSERT_NE(shot, nullptr) << "frame " << frames;
          EXPECT_EQ(shot->hit, 1);
          ASSERT_EQ(team[t]->vert, -shot->team)
              << "a shot of team " << shot->team << " killed its own man " << i << " in frame "
              << frames;
        }

      if (shotBefore && !shot) {  // the shot has passed the turn
        ++turns;
        turnFrames = 0;
      }
      ASSERT_LE(turnFrames, kTurnFrames) << "a turn that does not end, frame " << frames;
      if (!wonBefore && victory != 0) {
        // Only the side just shot at can have been wiped out.
        EXPECT_TRUE(Wiped(*team[std::max(TTeam::turn, 0)]));
      }
      ASSERT_LE(sinceVictory, kWaitAfterVictory) << "a won match that does not end";
    }
    lastLevel = level;
    lastTeams[0] = team[0];
    lastTeams[1] = team[1];
    lastMan = team[1]->men[0];
    if (gameOn != 0) {
      EXPECT_EQ(victory, 0) << "left in the victory phase";
      continue;  // a stalemate
    }

    ++won;
    // It ended because the team on turn had nobody left to shoot at, for 181 frames.
    const TTeam& winner = *team[1 - std::max(TTeam::turn, 0)];
    const TTeam& loser = *team[std::max(TTeam::turn, 0)];
    EXPECT_NE(victory, 0);
    EXPECT_TRUE(Wiped(loser));
    EXPECT_FALSE(Wiped(winner));
    EXPECT_EQ(sinceVictory, kWaitAfterVictory);
    EXPECT_EQ(winner.botCount, kWaitAfterVictory);
  }
  // Stalemates are the exception.
  EXPECT_GE(won, kMatches * 3 / 4);
  RecordProperty("won_matches", won);
}

}  // namespace
