// The computer player: its choice of target, the ballistic aim with its two
// roots, the retries and the rare random shot, the two seconds of shown aim
// before it fires, the attract-mode turn of the view and the end of a won match.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/team_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace team_fixtures;

namespace {

class ComputerTest : public GameTest {
 protected:
  // A computer team of orientation vert on turn, its selected man (slot 0) at
  // (sx, sy), against an enemy whose only living man (slot 4) stands at (tx, ty).
  TTeam& Duel(int vert, int sx, int sy, int tx, int ty) {
    TTeam& me = StandingTeam(vert, 0, 0);
    me.men[0]->x = sx;
    me.men[0]->y = sy;
    TTeam& enemy = StandingTeam(-vert, 0);
    WipeOut(enemy);
    enemy.men[4]->live = 1;
    enemy.men[4]->x = tx;
    enemy.men[4]->y = ty;
    GiveTurn(vert);
    return me;
  }
  static void MoveTarget(int tx, int ty) {
    TMan& t = *team[TTeam::turn > 0 ? 1 : 0]->men[4];
    t.x = tx;
    t.y = ty;
  }
};

TEST_F(ComputerTest, AimsTheSteepRootAtNearTargetsAtTheSlowSpeed) {
  struct Case {
    int vert, tx, ty;
    float angle;
    int aimDir;
  };
  const Case cases[] = {
      {-1, 200, 200, -68.0f, 1},  // up and to the right
      {-1, 0, 200, -112.0f, -1},  // mirrored to the left
      {+1, 200, 200, 68.0f, 1},   // team[0] aims down the canvas
      {-1, 200, 250, -71.7f, 1},  // a target lower down needs a steeper lob
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vert << " (" << c.tx << ", " << c.ty << ")");
    TTeam& me = Duel(c.vert, 100, 200, c.tx, c.ty);
    me.BotLogic();
    EXPECT_NEAR(TTeam::angle, c.angle, 0.05f);
    EXPECT_EQ(TTeam::power, 12.0f);  // 100 / 25 + 8
    EXPECT_EQ(me.aimDir, c.aimDir);
    EXPECT_EQ(me.botCount, 1);
  }
}

// The aim is a root of the flight parabola through the target, and the distance
// picks which root: the higher lob up to 250 pixels, the flatter shot beyond.
TEST_F(ComputerTest, AimLiesOnTheParabolaThroughTheTarget) {
  struct Case {
    int vert, sx, sy, tx, ty;
    bool far;
  };
  const Case cases[] = {
      {-1, 50, 250, 230, 300, false},  {+1, 300, 180, 140, 120, false},
      {-1, 300, 100, 120, 160, false}, {+1, 200, 300, 10, 200, false},
      {-1, 20, 250, 380, 240, true},   {+1, 390, 100, 60, 130, true},
      {-1, 30, 100, 330, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vert << " to (" << c.tx << ", " << c.ty << ")");
    TTeam& me = Duel(c.vert, c.sx, c.sy, c.tx, c.ty);
    me.BotLogic();
    ASSERT_EQ(me.botCount, 1) << "no aim taken";
    const double v = TTeam::power;
    if (c.far) {
      EXPECT_GE(v, 24.0);
      EXPECT_LT(v, 32.0);
    } else {
      EXPECT_EQ(TTeam::power, static_cast<float>(std::abs(c.tx - c.sx)) / 25.0f + 8.0f);
    }
    // Undo the mirroring: t is the slope toward the target, X and Y its offset.
    const double X = std::abs(c.tx - c.sx);
    const double Y = c.ty - c.sy;
    const double rad = TTeam::angle * M_PI / 180.0;
    const double t = std::sin(rad) / std::abs(std::cos(rad));
    const double k = -c.vert * X * X / (2 * v * v);
    EXPECT_NEAR(X * t + k * (1 + t * t), Y, 0.05) << "misses the target on the parabola";
    const double root = std::sqrt(X * X - 4 * k * (k - Y));
    const double steep = (-X - root) / (2 * k), flat = (-X + root) / (2 * k);
    EXPECT_NEAR(t, c.far ? flat : steep, 1e-3);
  }
}

TEST_F(ComputerTest, DistanceOfExactly250KeepsTheSlowGuess) {
  struct Case {
    int ty;
    bool fast;
  };
  // From (100, 100): 150 across and 199, 200 or 201 down.
  for (const Case c : {Case{299, false}, Case{300, false}, Case{301, true}}) {
    SCOPED_TRACE(c.ty);
    TTeam& me = Duel(-1, 100, 100, 250, c.ty);
    me.BotLogic();
    ASSERT_EQ(me.botCount, 1);
    if (c.fast) {
      EXPECT_GE(TTeam::power, 24.0f);
      EXPECT_LT(TTeam::power, 32.0f);
    } else {
      EXPECT_EQ(TTeam::power, 14.0f);
    }
  }
}

TEST_F(ComputerTest, UnreachableTargetIsTriedAgainNextFrameKeepingTheShownAim) {
  TTeam& me = Duel(-1, 100, 200, 200, 150);  // 50 higher: out of reach at speed 12
  // One aim in a hundred shoots anywhere instead; look at a frame that retried.
  for (int attempt = 0; attempt < 10; ++attempt) {
    GiveTurn(-1);
    me.botCount = 0;
    me.BotLogic();
    if (me.botCount == 0) break;
  }
  EXPECT_EQ(me.botCount, 0);  // -1, then counted back to 0: the next frame aims again
  EXPECT_EQ(TTeam::angle, -90.0f);
  EXPECT_EQ(TTeam::power, 16.0f);
  EXPECT_EQ(shot, nullptr);
  MoveTarget(200, 200);
  me.BotLogic();
  EXPECT_EQ(me.botCount, 1);
  EXPECT_NEAR(TTeam::angle, -68.0f, 0.05f);
}

TEST_F(ComputerTest, OneUnreachableAimInAHundredShootsAnywhere) {
  struct Case {
    int tx, ty;  // from (100, 200), team[1]
    bool straight;
  };
  // Out of reach at speed 12, and straight below, which is never solved.
  for (const Case c : {Case{200, 150, false}, Case{100, 260, true}}) {
    SCOPED_TRACE(c.tx);
    TTeam& me = Duel(-1, 100, 200, c.tx, c.ty);
    int random = 0;
    for (int i = 0; i < 5000; ++i) {
      TTeam::angle = 1234.0f;  // a value no aim can produce
      TTeam::power = 99.0f;
      me.botCount = 0;
      me.BotLogic();
      if (me.botCount == 0) {
        EXPECT_EQ(TTeam::angle, 1234.0f);
        EXPECT_EQ(TTeam::power, 99.0f);
        continue;
      }
      ASSERT_EQ(me.botCount, 1);
      ++random;
      EXPECT_GE(TTeam::power, 0.0f);
      EXPECT_LT(TTeam::power, 32.0f);
      if (c.straight) {
        EXPECT_EQ(me.aimDir, 0);
        EXPECT_FLOAT_EQ(std::abs(TTeam::angle), 90.0f);
      } else {
        EXPECT_GT(TTeam::angle, -180.0f);
        EXPECT_LE(TTeam::angle, 180.0f);
      }
    }
    EXPECT_GT(random, 20);  // about 50 expected
    EXPECT_LT(random, 90);
  }
}

TEST_F(ComputerTest, ScanFindsOnlyLivingEnemiesWrappingPastSlot7) {
  struct Case {
    std::set<int> alive;
    std::set<int> aimDirs;
  };
  const Case cases[] = {
      {{0}, {-1}},  // scans starting at 1 to 7 must wrap round to reach him
      {{7}, {1}},
      {{2, 6}, {-1, 1}},  // both found, from different starting slots
  };
  for (const Case& c : cases) {
    TTeam& me = Duel(-1, 200, 199, 0, 0);
    TTeam& enemy = *team[0];
    // Dead men straight above ours would give aimDir 0 if ever chosen.
    for (int i = 0; i < 8; ++i) {
      enemy.men[i]->live = c.alive.count(i) ? 1 : 0;
      enemy.men[i]->x = i < 4 ? 100 : 300;
      if (!c.alive.count(i)) enemy.men[i]->x = 200;
      enemy.men[i]->y = 200;
    }
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
      me.botCount = 0;
      me.BotLogic();
      seen.insert(me.aimDir);
    }
    EXPECT_EQ(seen, c.aimDirs);
  }
}

class ComputerTurnTest : public ComputerTest {
 protected:
  void SetUp() override {
    ComputerTest::SetUp();
    LoadStartupSounds();
    SplitLevel();
    StandingTeam(+1, 0);
    StandingTeam(-1, 0, 3);
    // Nobody straight across the split from anybody, so every target is in reach.
    for (auto& m : team[0]->men) m->x += 7;
    GiveTurn(-1);
  }
};

TEST_F(ComputerTurnTest, FiresOnThe121stFrameFromItsManWithoutTheHalfPixel) {
  const TMan& s = *team[1]->men[3];
  for (int f = 1; f <= 120; ++f) {
    MatchFrame();
    ASSERT_EQ(shot, nullptr) << "frame " << f;
    EXPECT_EQ(team[1]->botCount, f);
  }
  const float angle = TTeam::angle;
  const float power = TTeam::power;
  EXPECT_NE(angle, -90.0f);  // the aim of the first frame is held
  MatchFrame();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(team[1]->botCount, 0);
  EXPECT_EQ(shot->team, -1);
  ASSERT_FALSE(shot->tail.empty());
  EXPECT_EQ(shot->tail[0]->x, static_cast<float>(s.x + 1));
  EXPECT_EQ(shot->tail[0]->y, static_cast<float>(s.y - 6));
  EXPECT_EQ(shot->xVel, static_cast<float>(power * Cos(angle)));
  EXPECT_EQ(be().Sounds().CountPlayed("shoot.ogg"), 1);
  // Firing moves neither the aim nor the selection.
  EXPECT_EQ(TTeam::angle, angle);
  EXPECT_EQ(team[1]->nMan, 3);
}

TEST_F(ComputerTurnTest, WinnerEndsTheMatchOnThe181stFrame) {
  WipeOut(*team[0]);
  victory = 1;
  gameOn = 1;
  for (int f = 1; f <= 180; ++f) {
    MatchFrame();
    ASSERT_EQ(gameOn, 1) << "frame " << f;
  }
  MatchFrame();
  EXPECT_EQ(gameOn, 0);
  EXPECT_EQ(shot, nullptr);  // nothing to shoot at, so nothing fired
  EXPECT_EQ(team[1]->botCount, 181);
}

// With nothing in the way the solution is good enough to kill: the shot lands
// within its blast of the target, near or far, on either side.
TEST_F(ComputerTurnTest, OnOpenGroundTheShotKillsItsTarget) {
  struct Case {
    int vert, sx, tx;
  };
  const Case cases[] = {
      {-1, 200, 10}, {-1, 200, 240}, {-1, 5, 120},   {-1, 5, 380},  // 375 away: fast and flat
      {-1, 395, 10}, {+1, 200, 60},  {+1, 200, 300}, {+1, 395, 60}, {+1, 5, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vert << " from " << c.sx << " at " << c.tx);
    SplitLevel();
    TTeam& me = StandingTeam(c.vert, 0, 0);
    me.men[0]->x = c.sx;
    TTeam& enemy = StandingTeam(-c.vert, 0);
    WipeOut(enemy);
    enemy.men[4]->live = 1;
    enemy.men[4]->x = c.tx;
    GiveTurn(c.vert);
    shot = nullptr;
    for (int f = 0; f < 121; ++f) MatchFrame();
    ASSERT_NE(shot, nullptr);
    for (int f = 0; f < 100 && shot->hit == 0; ++f) MatchFrame();
    EXPECT_EQ(shot->hit, 1);
    EXPECT_EQ(enemy.men[4]->live, 0) << "landed at " << shot->x;
  }
}

class AttractFlipTest : public ComputerTest {
 protected:
  void SetUp() override {
    ComputerTest::SetUp();
    LoadStartupSounds();
  }
  // How many of n aims of the team with this vert turned the view.
  int Flips(int vert, int rot, int target, int n) {
    TTeam& me = Duel(vert, 100, 200, 200, 200);
    int flips = 0;
    for (int i = 0; i < n; ++i) {
      screenRot = rot;
      screenTarget = target;
      me.botCount = 0;
      me.BotLogic();
      be().AdvanceClock(5'000'000'000);  // let the flip sound end, freeing its channel
      if (screenTarget != target) {
        EXPECT_EQ(screenTarget, target - 180);
        ++flips;
      }
    }
    return flips;
  }
};

TEST_F(AttractFlipTest, TurnsTheViewToTheShootersSideAboutOneAimInFour) {
  struct Case {
    int vert, rot, target;
    bool turns;
  };
  const Case cases[] = {
      {+1, 0, 0, true},      // team[0] upside down: shown the right way up
      {+1, 180, 180, true},  // the start-up view at +180 is not team[0]'s own
      {-1, -180, -180, true},  {+1, -180, -180, false},  // already its own view
      {-1, 0, 0, false},       {+1, -20, -180, false},   // turning
      {-1, -100, -180, false},
  };
  demoMode = 1;
  int total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vert << " at " << c.rot << "/" << c.target);
    const int flips = Flips(c.vert, c.rot, c.target, 400);
    if (c.turns) {
      EXPECT_GT(flips, 60);  // about 100 expected
      EXPECT_LT(flips, 140);
    } else {
      EXPECT_EQ(flips, 0);
    }
    total += flips;
  }
  EXPECT_EQ(be().Sounds().CountPlayed("flip.ogg"), total);
}

TEST_F(AttractFlipTest, NeverTurnsOutsideAttractModeButDrawsTheSameNumbers) {
  demoMode = 0;
  EXPECT_EQ(Flips(+1, 0, 0, 400), 0);
  EXPECT_EQ(be().Sounds().CountPlayed("flip.ogg"), 0);

  // The roll is drawn whenever the view could turn, so a seed plays the same match
  // in or out of attract mode; when it cannot turn nothing is drawn.
  auto nextNumberAfterAim = [this](int mode, int target) {
    SeedRnd(99);
    demoMode = mode;
    Flips(+1, target, target, 1);
    return Rand(0, 1 << 30);
  };
  const int outside = nextNumberAfterAim(0, 0);
  EXPECT_EQ(nextNumberAfterAim(1, 0), outside);
  EXPECT_NE(nextNumberAfterAim(1, -180), outside);
}

}  // namespace
