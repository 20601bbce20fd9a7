// Teams and turns: setting a team up, its frame, and the passing of the turn with
// the selection moving on through the living men and the victory hand-back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/battle_fixtures.h"
#include "tests/unit/team_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace team_fixtures;

namespace {

class TeamTest : public GameTest {};

TEST_F(TeamTest, InitSetsUpEitherSideAndLoadsTheImagesOnce) {
  battle_fixtures::NewLevel();
  struct Case {
    int vert, human, frame, index, hudY;
  };
  ImagePtr hud, sel;
  for (const Case c : {Case{+1, 0, 1, 0, 373}, Case{-1, 1, 0, 1, 10}}) {
    SCOPED_TRACE(c.vert);
    TTeam t;
    t.Init(c.vert, c.human);
    EXPECT_EQ(t.vert, c.vert);
    EXPECT_EQ(t.frame, c.frame);
    EXPECT_EQ(t.index, c.index);
    EXPECT_EQ(t.hudY, c.hudY);
    EXPECT_EQ(t.human, c.human);
    EXPECT_GE(t.nMan, 0);
    EXPECT_LE(t.nMan, 7);
    EXPECT_EQ(t.botCount, 0);
    for (const auto& m : t.men) {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->vert, c.vert);
      EXPECT_EQ(m->live, 1);
    }
    ASSERT_NE(TTeam::imgHud, nullptr);
    ASSERT_NE(TTeam::imgSel, nullptr);
    if (hud) {
      // The second team reuses what the first loaded.
      EXPECT_EQ(TTeam::imgHud, hud);
      EXPECT_EQ(TTeam::imgSel, sel);
    }
    hud = TTeam::imgHud;
    sel = TTeam::imgSel;
  }
  EXPECT_EQ(hud->cellWidth, 400);
  EXPECT_EQ(hud->cellHeight, 17);
  EXPECT_EQ(hud->cellCount, 2);
  EXPECT_EQ(sel->cellWidth, 6);
  EXPECT_EQ(sel->cellHeight, 17);
  EXPECT_EQ(sel->cellCount, 2);
  EXPECT_EQ(sel->handleX, 2.0f);
  EXPECT_EQ(sel->handleY, 8.0f);
}

TEST_F(TeamTest, InitDrawsTheSelectedManOverTheWholeTeam) {
  battle_fixtures::NewLevel();
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    TTeam t;
    t.Init(-1, 0);
    seen.insert(t.nMan);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// AdvTurn hands the turn to the other team; calling it twice brings it back.
class AdvTurnTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SplitLevel();
    StandingTeam(+1, 0);
    StandingTeam(-1, 0);
  }
  // Leaves only the men in `alive` of the team living.
  static void KeepAlive(TTeam& t, const std::set<int>& alive) {
    for (int i = 0; i < 8; ++i) t.men[i]->live = alive.count(i) ? 1 : 0;
  }
};

TEST_F(AdvTurnTest, SelectionMovesOnToTheNextLivingManInSlotOrder) {
  struct Case {
    std::set<int> alive;
    int selected;
    std::vector<int> next;  // the selection at each of the team's next turns
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7}, 6, {7, 0, 1}},  // wraps from 7 to 0
      {{2, 5}, 5, {2, 5, 2}},
      {{3}, 3, {3, 3}},  // a lone survivor keeps his selection
      {{0}, 7, {0, 0}},
      {{1, 6}, 0, {1, 6, 1}},  // a dead selected man is passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    TTeam& t = *team[1];
    KeepAlive(t, c.alive);
    t.nMan = c.selected;
    TTeam::turn = +1;  // team[0] on turn: the next AdvTurn gives it to team[1]
    for (const int expected : c.next) {
      TTeam::AdvTurn();
      EXPECT_EQ(TTeam::turn, -1);
      EXPECT_EQ(t.nMan, expected);
      TTeam::AdvTurn();  // team[0]'s turn in between
      EXPECT_EQ(TTeam::turn, +1);
    }
    EXPECT_EQ(victory, 0);
  }
}

TEST_F(AdvTurnTest, EveryTurnStartsAimingAwayFromTheTeamsGround) {
  for (const int from : {+1, -1}) {
    TTeam::turn = from;
    TTeam::power = 3.5f;
    TTeam::angle = 17.25f;
    TTeam::scale = 1.0f;
    TTeam::AdvTurn();
    EXPECT_EQ(TTeam::turn, -from);
    EXPECT_EQ(TTeam::power, 16.0f);
    EXPECT_EQ(TTeam::angle, 90.0f * -from);
    EXPECT_EQ(TTeam::scale, 25.0f);
  }
}

TEST_F(AdvTurnTest, WinnerKeepsTheTurnWhenTheOtherSideIsWipedOut) {
  // team[0] has fired its last shot and team[1] has nobody left.
  WipeOut(*team[1]);
  KeepAlive(*team[0], {1, 4});
  team[0]->nMan = 1;
  team[1]->nMan = 3;
  TTeam::turn = +1;
  TTeam::AdvTurn();
  EXPECT_EQ(victory, 1);
  EXPECT_EQ(TTeam::turn, +1);
  EXPECT_EQ(team[0]->nMan, 4);  // the winner's next living man
  EXPECT_EQ(team[1]->nMan, 3);  // the scan came back to where it began
  EXPECT_EQ(TTeam::angle, 90.0f);
  EXPECT_EQ(TTeam::power, 16.0f);

  // Every further shot of the winner sets the counter back to 1.
  victory = 61;
  TTeam::AdvTurn();
  EXPECT_EQ(victory, 1);
  EXPECT_EQ(TTeam::turn, +1);
  EXPECT_EQ(team[0]->nMan, 1);
}

TEST_F(AdvTurnTest, NobodyStandingOnEitherSideEndsWithTheTeamThatFired) {
  WipeOut(*team[0]);
  WipeOut(*team[1]);
  TTeam::turn = -1;  // team[1] fired
  TTeam::AdvTurn();  // must come back rather than hand the turn to and fro for ever
  EXPECT_EQ(victory, 1);
  EXPECT_EQ(TTeam::turn, -1);
  EXPECT_EQ(TTeam::angle, -90.0f);
  EXPECT_EQ(TTeam::scale, 25.0f);
  for (const auto& t : team) {
    EXPECT_GE(t->nMan, 0);
    EXPECT_LE(t->nMan, 7);
  }
}

class TeamLogicTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SplitLevel();
    StandingTeam(+1, 0);
    StandingTeam(-1, 1);
  }
};

TEST_F(TeamLogicTest, VictoryCounterGrowsByThreeForEachTeam) {
  GiveTurn(+1);
  victory = 1;
  team[0]->Logic();
  EXPECT_EQ(victory, 4);
  team[1]->Logic();
  EXPECT_EQ(victory, 7);
  victory = 0;
  MatchFrame();
  EXPECT_EQ(victory, 0);  // nothing counts before a side is wiped out
}

TEST_F(TeamLogicTest, MenOfTheTeamNotOnTurnStillFall) {
  GiveTurn(+1);
  // team[1] falls down the screen: lift one of its men into the air.
  TMan& m = *team[1]->men[2];
  m.y = 150;
  team[1]->Logic();
  EXPECT_EQ(m.yVel, 1);
  EXPECT_EQ(m.y, 151);
  // A dead man is moved as well (only his crater is drawn).
  TMan& dead = *team[1]->men[3];
  dead.live = 0;
  dead.y = 150;
  team[1]->Logic();
  EXPECT_EQ(dead.y, 151);
}

TEST_F(TeamLogicTest, OnlyTheTeamOnTurnWithNoShotPlays) {
  struct Case {
    int turn;
    bool shotInPlay;
    bool computerPlays;  // team[0], the computer
    bool humanPlays;     // team[1], a person holding T
  };
  const Case cases[] = {
      {+1, false, true, false},
      {-1, false, false, true},
      {+1, true, false, false},
      {-1, true, false, false},
  };
  Layer().input.keyDown[kKeyT] = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    TTeam::turn = c.turn;
    TTeam::power = 16.0f;
    team[0]->botCount = 5;
    shot = c.shotInPlay ? std::make_shared<TShot>() : nullptr;
    team[0]->Logic();
    team[1]->Logic();
    EXPECT_EQ(team[0]->botCount, c.computerPlays ? 6 : 5);
    EXPECT_EQ(TTeam::power, c.humanPlays ? 16.25f : 16.0f);
  }
}

}  // namespace
