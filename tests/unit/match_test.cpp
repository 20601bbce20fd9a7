// Starting a match: who plays which side, the fresh objects, the first turn to
// a random team, the flushed keyboard, and what the start leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/match.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// InitGame is called directly, without start-up or main loop passes, and its effect is read from
// the globals it fills: the level, the two teams, the shot and the static turn state of TTeam.
// Where the outcome is random, a test either counts over many starts or replays a seed and
// compares the draws.
class MatchTest : public GameTest {};

TEST_F(MatchTest, ArgumentsSayWhichSideAPersonPlays) {
  struct Case {
    int a, b;
    int human0, human1;
  };
  // The arguments are crossed: the first decides team[1], the second team[0]. InitGame(1, 0)
  // therefore gives a person team[1], the side with vert -1.
  const Case cases[] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "InitGame(" << c.a << ", " << c.b << ")");
    InitGame(c.a, c.b);
    ASSERT_NE(team[0], nullptr);
    ASSERT_NE(team[1], nullptr);
    EXPECT_EQ(team[0]->human, c.human0);
    EXPECT_EQ(team[1]->human, c.human1);
    EXPECT_EQ(team[0]->vert, +1);
    EXPECT_EQ(team[1]->vert, -1);
    EXPECT_EQ(team[0]->hudY, 373);
    EXPECT_EQ(team[1]->hudY, 10);
  }
}

TEST_F(MatchTest, StartsAFreshMatchAndReleasesTheLastOne) {
  InitGame(0, 0);
  // Everything set from here on differs from what a new match should hold, so a value that
  // InitGame failed to reset would show.
  shot = std::make_shared<TShot>();
  victory = 55;
  gameOn = 0;
  demoCount = 900;
  credAlpha = 0.7f;
  imgMenu = LoadAnimImage(EmbeddedUrl("menu.png"), 184, 230, 0, 3, 0);
  // Weak pointers do not keep the old objects alive; they expire only once the last owner lets go,
  // so a forgotten reference anywhere fails the checks below.
  const std::weak_ptr<TLevel> oldLevel = level;
  const std::weak_ptr<TTeam> oldTeam = team[1];
  const std::weak_ptr<TMan> oldMan = team[0]->men[3];
  const std::weak_ptr<TShot> oldShot = shot;
  const std::weak_ptr<Image> oldMenu = imgMenu;

  InitGame(1, 0);
  EXPECT_TRUE(oldLevel.expired());
  EXPECT_TRUE(oldTeam.expired());
  EXPECT_TRUE(oldMan.expired());
  EXPECT_TRUE(oldShot.expired());
  EXPECT_TRUE(oldMenu.expired());
  EXPECT_EQ(shot, nullptr);
  EXPECT_EQ(imgMenu, nullptr);
  EXPECT_EQ(gameOn, 1);
  EXPECT_EQ(victory, 0);
  EXPECT_EQ(demoCount, 0);
  EXPECT_EQ(credAlpha, 0.0f);
  ASSERT_NE(level, nullptr);
  for (const auto& t : team)
    for (const auto& m : t->men) {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->live, 1);
    }
}

TEST_F(MatchTest, FirstTurnGoesToEitherTeamReadyToAim) {
  int team0First = 0;
  constexpr int kStarts = 400;
  for (int i = 0; i < kStarts; ++i) {
    InitGame(0, 0);
    ASSERT_TRUE(TTeam::turn == 1 || TTeam::turn == -1);
    team0First += TTeam::turn == 1;
    EXPECT_EQ(TTeam::power, 16.0f);
    // Turn 1 aims at 90 degrees and turn -1 at -90, so the sign of the turn also gives the aim.
    EXPECT_EQ(TTeam::angle, 90.0f * TTeam::turn);
    EXPECT_EQ(TTeam::scale, 25.0f);
  }
  // With 400 starts the count must lie between 160 and 240, around an expected 200.
  EXPECT_GT(team0First, kStarts * 4 / 10);  // about half
  EXPECT_LT(team0First, kStarts * 6 / 10);
}

TEST_F(MatchTest, FirstTeamOnTurnHasMovedItsSelectionOnByOne) {
  // Replaying the seed shows which man each team drew; only the team on turn
  // has moved on from it.
  for (int seed = 1; seed <= 20; ++seed) {
    SeedRnd(seed);
    InitGame(0, 0);
    // Maps the turn to a team index: 1 gives 0, and -1 is raised to 0 first and gives 1.
    const int onTurn = 1 - std::max(TTeam::turn, 0);
    // These are the selections after InitGame, with the move already made; the original draws are
    // recovered into draws below.
    const int drawn[2] = {team[0]->nMan, team[1]->nMan};
    // Every man is alive, so the team on turn selected the slot after its draw.
    SeedRnd(seed);
    // The replay must follow InitGame's order, level first, then the +1 team, then the -1 team,
    // because all of them draw from the same generator. Another order would shift the numbers and
    // give different men.
    level = std::make_shared<TLevel>();
    level->Init();
    TTeam fresh0, fresh1;
    fresh0.Init(+1, 0);
    fresh1.Init(-1, 0);
    const int draws[2] = {fresh0.nMan, fresh1.nMan};
    // The selection wraps round the eight slots, so a draw of 7 moves on to 0.
    EXPECT_EQ(drawn[onTurn], (draws[onTurn] + 1) % 8) << "seed " << seed;
    EXPECT_EQ(drawn[1 - onTurn], draws[1 - onTurn]) << "seed " << seed;
  }
}

TEST_F(MatchTest, KeysPressedInTheMenuAreFlushedButNotTheMouse) {
  InputState& in = Layer().input;
  // Written straight into the input state, so both the held flags and the hit counts are set when
  // InitGame flushes them.
  for (const int k : {kKeyEnter, kKey0 + 3, kKeySpace, kKeyT}) in.Press(k);
  in.mouseHits = 1;
  in.mouseDown = true;
  InitGame(1, 1);
  EXPECT_EQ(KeyHit(kKeyEnter), 0);
  EXPECT_EQ(KeyHit(kKey0 + 3), 0);
  EXPECT_EQ(KeyHit(kKeySpace), 0);
  EXPECT_FALSE(KeyDown(kKeyT));
  EXPECT_TRUE(MouseDown(1));
  EXPECT_EQ(MouseHit(1), 1);
}

TEST_F(MatchTest, LeavesTheViewAndTheDragModeAsTheyAre) {
  // The view is left halfway through a turn, with rotation and target unequal, so either a reset
  // or a jump to the target would be noticed.
  screenRot = -40;
  screenTarget = -180;
  TTeam::dMode = 1;
  InitGame(0, 1);
  EXPECT_EQ(screenRot, -40);
  EXPECT_EQ(screenTarget, -180);
  EXPECT_EQ(TTeam::dMode, 1);
}

}  // namespace
