// The men: where they come to rest, how they fall and bounce, why they cannot
// climb, the crater a death leaves with its chain through the teammates, and how
// a living and a dead man are drawn.
#include <gtest/gtest.h>

#include <vector>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/team.h"
#include "platform/layer/layer_state.h"
#include "tests/unit/battle_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace battle_fixtures;

namespace {

class ManTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    NewLevel();
  }
  // Seeds the generator so that the next man's Init draws x.
  static void SeedForX(int x) {
    for (int seed = 1; seed < 100000; ++seed) {
      SeedRnd(seed);
      if (Rand(2, 397) == x) {
        SeedRnd(seed);
        return;
      }
    }
    FAIL() << "no seed gives x = " << x;
  }
  // What one frame showed of him.
  static std::vector<DrawOp> Drawn(TMan& m) {
    m.Draw();
    Flip();
    return Layer().shown;
  }
};

// --- coming to rest -------------------------------------------------------------

struct SettleCase {
  int vert;
  int x;
  int leftTop, rightTop;  // tops of columns 3 and 4
  int y;                  // where he rests
  friend void PrintTo(const SettleCase& c, std::ostream* os) {
    *os << "vert " << c.vert << " x " << c.x << " columns " << c.leftTop << " " << c.rightTop;
  }
};

class ManSettleTest : public ManTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(ManSettleTest, RestsAgainstTheColumnThatStopsHimFirstAndStaysThere) {
  const SettleCase& c = GetParam();
  for (int col = 0; col < 40; ++col) PaintColumn(col, 250);
  PaintColumn(3, c.leftTop);
  PaintColumn(4, c.rightTop);
  SeedForX(c.x);
  TMan m;
  m.Init(c.vert);
  EXPECT_EQ(m.x, c.x);
  EXPECT_EQ(m.y, c.y);
  EXPECT_EQ(m.live, 1);
  EXPECT_EQ(m.alpha, 1.0f);
  EXPECT_EQ(m.frame, c.vert == 1 ? 1 : 0);
  EXPECT_EQ(m.index, 1 - m.frame);
  // At rest nothing moves, frame after frame.
  for (int f = 0; f < 30; ++f) {
    m.Logic();
    ASSERT_EQ(m.y, c.y) << "frame " << f;
    ASSERT_EQ(m.yVel, 0) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, ManSettleTest,
                         ::testing::Values(SettleCase{-1, 39, 150, 180, 149},  // straddling
                                           SettleCase{1, 39, 150, 180, 180},
                                           SettleCase{-1, 39, 180, 150, 149},
                                           SettleCase{1, 39, 180, 150, 180},
                                           SettleCase{-1, 35, 150, 180, 149},  // one column
                                           SettleCase{1, 35, 150, 180, 150},
                                           SettleCase{-1, 40, 150, 180, 179},
                                           SettleCase{1, 40, 150, 180, 180}),
                         PrintedName());

TEST_F(ManTest, FirstInitLoadsTheSharedImageOnce) {
  TMan a, b;
  a.Init(1);
  ASSERT_TRUE(TMan::img);
  const ImagePtr first = TMan::img;
  b.Init(-1);
  EXPECT_EQ(TMan::img, first);
  EXPECT_EQ(first->cellWidth, 6);
  EXPECT_EQ(first->cellHeight, 15);
  EXPECT_EQ(first->cellCount, 2);
  EXPECT_EQ(first->handleX, 2.0f);
  EXPECT_EQ(first->handleY, 7.0f);
}

// --- falling and bouncing -------------------------------------------------------

TEST_F(ManTest, FallsFasterEachFrameAndBouncesAtHalfSpeed) {
  PaintField(1);
  PaintRect(0, 200, 400, 200, -1);  // last open row 199 for a man of vert -1
  TMan m;
  m.vert = -1;
  m.live = 1;
  m.x = 100;
  m.y = 174;
  struct Step {
    int y, yVel;
  };
  // Free fall at 1, 2, ... 6; at 7 he lands on row 199 and bounces at -3, hops
  // 3 + 2 + 1 rows, falls back, bounces at -1 and comes to rest.
  const std::vector<Step> expected = {
      {175, 1},  {177, 2},  {180, 3},  {184, 4}, {189, 5}, {195, 6}, {199, -3},
      {196, -3}, {194, -2}, {193, -1}, {193, 0}, {194, 1}, {196, 2}, {199, 3},
      {199, -1}, {198, -1}, {198, 0},  {199, 1}, {199, 0}, {199, 0}, {199, 0}};
  for (size_t f = 0; f < expected.size(); ++f) {
    m.Logic();
    EXPECT_EQ(m.y, expected[f].y) << "frame " << f + 1;
    EXPECT_EQ(m.yVel, expected[f].yVel) << "frame " << f + 1;
  }
}

TEST_F(ManTest, NeverFallsPastTheLastOpenRow) {
  for (int vert : {-1, 1}) {
    // Ground (his solid class) from row 200 on his gravity side.
    PaintField(-vert);
    if (vert < 0)
      PaintRect(0, 200, 400, 200, -1);
    else
      PaintRect(0, 0, 400, 200, 1);
    const int rest = vert < 0 ? 199 : 200;
    for (int start = 0; start < 400; start += 7) {
      if ((vert < 0 && start > rest) || (vert > 0 && start < rest)) continue;
      TMan m;
      m.vert = vert;
      m.x = 50;
      m.y = start;
      for (int f = 0; f < 200; ++f) {
        m.Logic();
        ASSERT_TRUE(vert < 0 ? m.y <= rest : m.y >= rest) << vert << " from " << start;
      }
      EXPECT_EQ(m.y, rest) << vert << " from " << start;
      EXPECT_EQ(m.yVel, 0) << vert << " from " << start;
    }
  }
}

TEST_F(ManTest, FallsWhenHisSupportIsPaintedAway) {
  for (int col = 0; col < 40; ++col) PaintColumn(col, 200);
  TMan m;
  m.vert = -1;
  m.live = 1;
  m.x = 100;
  m.y = 199;
  m.Logic();
  EXPECT_EQ(m.y, 199);
  level->Deform(101, 200, 8, -1);  // rows 192 to 207 become open
  std::vector<int> speeds;
  for (int f = 0; f < 3; ++f) {
    m.Logic();
    speeds.push_back(m.yVel);
  }
  EXPECT_EQ(speeds, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m.y, 205);
  m.Logic();  // two rows left before row 208 stops him
  EXPECT_EQ(m.y, 207);
  EXPECT_EQ(m.yVel, -2);
}

struct EdgeCase {
  int vert;
  int y;
  friend void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "vert " << c.vert << " y " << c.y;
  }
};

class ManFieldEdgeTest : public ManTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ManFieldEdgeTest, TheEdgeOnHisSolidSideHoldsHim) {
  const EdgeCase& c = GetParam();
  PaintField(-c.vert);  // open everywhere: only the edge can stop him
  TMan m;
  m.vert = c.vert;
  m.x = 200;
  m.y = c.y;
  for (int f = 0; f < 10; ++f) {
    m.Logic();
    ASSERT_EQ(m.y, c.y) << "frame " << f;
    ASSERT_EQ(m.yVel, 0) << "frame " << f;  // -1 from gravity, bounced to 0
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, ManFieldEdgeTest,
                         ::testing::Values(EdgeCase{1, 0}, EdgeCase{-1, 399}), PrintedName());

TEST_F(ManTest, OffTheFieldHeKeepsHisSpeedWithoutGravity) {
  PaintField(1);
  TMan m;
  m.vert = -1;
  m.x = 200;
  m.y = -1;
  m.yVel = -2;
  m.Logic();
  EXPECT_EQ(m.y, -3);
  EXPECT_EQ(m.yVel, -2);
  m.Logic();
  EXPECT_EQ(m.y, -5);
  EXPECT_EQ(m.yVel, -2);
}

// --- walking --------------------------------------------------------------------

struct WalkCase {
  int vert;
  int x, dir;
  int wallX, wallY;  // one pixel of his solid class, or wallX < 0 for none
  int after;
  friend void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << "vert " << c.vert << " x " << c.x << " dir " << c.dir;
    if (c.wallX < 0) {
      *os << " no wall";
    } else {
      *os << " wall at (" << c.wallX << ", " << c.wallY << ")";
    }
  }
};

class ManMoveTest : public ManTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ManMoveTest, StepsOnlyWhereNothingSolidIsBesideHim) {
  const WalkCase& c = GetParam();
  // A level floor: the man of vert -1 stands on row 200 (feet on 199), the man
  // of vert +1 hangs under row 199 (feet on 200).
  PaintField(1);
  PaintRect(0, 200, 400, 200, -1);
  const int footRow = c.vert < 0 ? 199 : 200;
  if (c.wallX >= 0) PaintPixel(c.wallX, c.wallY, c.vert);
  TMan m;
  m.vert = c.vert;
  m.x = c.x;
  m.y = footRow;
  m.Move(c.dir);
  EXPECT_EQ(m.x, c.after);
  EXPECT_EQ(m.y, footRow);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ManMoveTest,
    ::testing::Values(WalkCase{-1, 100, 1, -1, 0, 101}, WalkCase{-1, 100, -1, -1, 0, 99},
                      WalkCase{-1, 100, 5, -1, 0, 101},  // one pixel whatever the size
                      WalkCase{-1, 100, 0, -1, 0, 100}, WalkCase{-1, 397, 1, -1, 0, 397},
                      WalkCase{-1, 396, 1, -1, 0, 397}, WalkCase{-1, 1, -1, -1, 0, 1},
                      WalkCase{-1, 2, -1, -1, 0, 1}, WalkCase{1, 397, 1, -1, 0, 397},
                      WalkCase{1, 1, -1, -1, 0, 1},
                      // walls beside his feet and body (rows 192 to 199) block him
                      WalkCase{-1, 100, 1, 102, 199, 100}, WalkCase{-1, 100, 1, 102, 192, 100},
                      WalkCase{-1, 100, 1, 102, 191, 101}, WalkCase{-1, 100, -1, 99, 195, 100},
                      WalkCase{-1, 100, -1, 100, 195, 99}, WalkCase{-1, 100, 1, 101, 195, 101},
                      // head down: feet on 200, body on rows 200 to 207
                      WalkCase{1, 100, 1, 102, 200, 100}, WalkCase{1, 100, 1, 102, 207, 100},
                      WalkCase{1, 100, 1, 102, 208, 101}, WalkCase{1, 100, -1, 99, 203, 100}),
    PrintedName());

// --- dying ------------------------------------------------------------------------

struct CraterCase {
  int vert, x, y;
  int bx, by, w, h;
  friend void PrintTo(const CraterCase& c, std::ostream* os) {
    *os << "vert " << c.vert << " at (" << c.x << ", " << c.y << ")";
  }
};

class ManCraterTest : public ManTest, public ::testing::WithParamInterface<CraterCase> {};

TEST_P(ManCraterTest, PaintsHisSolidColourOverHisBody) {
  const CraterCase& c = GetParam();
  PaintField(-c.vert);
  TTeam& own = NewTeam(c.vert);
  TMan& m = PlaceMan(own, 0, c.x, c.y);
  m.Kill();
  EXPECT_EQ(m.live, 0);
  EXPECT_EQ(m.bx, c.bx);
  EXPECT_EQ(m.by, c.by);
  EXPECT_EQ(m.w, c.w);
  EXPECT_EQ(m.h, c.h);
  EXPECT_EQ(DiffFromRect(ClassColour(c.vert), c.bx, c.by, c.bx + c.w - 1, c.by + c.h - 1), "");
  EXPECT_EQ(level->altered, 1);
}

INSTANTIATE_TEST_SUITE_P(Craters, ManCraterTest,
                         ::testing::Values(CraterCase{-1, 100, 200, 93, 188, 16, 16},
                                           CraterCase{1, 100, 200, 93, 196, 16, 16},
                                           CraterCase{-1, 2, 200, 0, 188, 11, 16},
                                           CraterCase{1, 397, 200, 390, 196, 10, 16},
                                           CraterCase{1, 200, 396, 193, 392, 16, 8},
                                           CraterCase{-1, 200, 3, 193, 0, 16, 7}),
                         PrintedName());

struct ChainCase {
  int vert;
  int mateX, mateY;
  bool dies;
  friend void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << "vert " << c.vert << " mate at (" << c.mateX << ", " << c.mateY << ") "
        << (c.dies ? "dies" : "lives");
  }
};

class ManChainTest : public ManTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ManChainTest, TeammatesTouchingTheCraterDieWithHim) {
  const ChainCase& c = GetParam();
  PaintField(-c.vert);
  TTeam& own = NewTeam(c.vert);
  TTeam& enemy = NewTeam(-c.vert);
  TMan& dying = PlaceMan(own, 3, 100, 200);
  TMan& mate = PlaceMan(own, 5, c.mateX, c.mateY);
  TMan& foe = PlaceMan(enemy, 0, 100, 200);  // the other team never dies of it
  dying.Kill();
  EXPECT_EQ(mate.live, c.dies ? 0 : 1);
  EXPECT_EQ(foe.live, 1);
}

// The dying man stands at (100, 200); his crater is (93, by, 16, 16) with by 188
// for vert -1 and 196 for vert +1; both far edges, one past the square, count.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ManChainTest,
    ::testing::Values(ChainCase{-1, 108, 180, true}, ChainCase{-1, 110, 200, false},
                      ChainCase{-1, 109, 200, true}, ChainCase{-1, 92, 200, true},
                      ChainCase{-1, 91, 200, false}, ChainCase{-1, 100, 179, false},
                      ChainCase{-1, 100, 204, true}, ChainCase{-1, 100, 205, false},
                      ChainCase{1, 100, 196, true}, ChainCase{1, 100, 195, false},
                      ChainCase{1, 100, 220, true}, ChainCase{1, 100, 221, false},
                      ChainCase{1, 92, 210, true}, ChainCase{1, 91, 210, false}),
    PrintedName());

TEST_F(ManTest, ChainRunsOnThroughEachVictimsOwnCrater) {
  PaintField(1);
  TTeam& own = NewTeam(-1);
  TMan& a = PlaceMan(own, 0, 100, 200);
  TMan& c = PlaceMan(own, 1, 116, 200);  // out of a's reach, in b's
  TMan& b = PlaceMan(own, 2, 108, 200);
  TMan& d = PlaceMan(own, 3, 160, 200);  // out of everyone's reach
  TMan& dead = PlaceMan(own, 4, 101, 200);
  dead.live = 0;
  dead.bx = -77;  // an earlier death: he is not killed again
  a.Kill();
  EXPECT_EQ(a.live, 0);
  EXPECT_EQ(b.live, 0);
  EXPECT_EQ(c.live, 0);
  EXPECT_EQ(d.live, 1);
  EXPECT_EQ(dead.bx, -77);
  EXPECT_EQ(c.bx, 109);
}

TEST_F(ManTest, CraterFadesOverTwentyFramesFromHisDeath) {
  PaintField(1);
  TTeam& own = NewTeam(-1);
  TMan& m = PlaceMan(own, 0, 100, 200);
  m.Kill();  // during the shot's logic, after the teams' logic of this frame
  std::vector<float> drawn;
  float expected = 1.0f;
  for (int frame = 0; frame < 40; ++frame) {
    if (frame > 0) m.Logic();
    for (const DrawOp& op : Drawn(m)) {
      if (op.kind != DrawOp::Kind::kRect) continue;
      drawn.push_back(op.alpha);
      EXPECT_EQ(op.x, 93.0f);
      EXPECT_EQ(op.y, 188.0f);
      EXPECT_EQ(op.w, 16.0f);
      EXPECT_EQ(op.h, 16.0f);
      EXPECT_EQ(op.red, red[2]);
      EXPECT_EQ(op.green, green[2]);
      EXPECT_EQ(op.blue, blue[2]);
    }
  }
  ASSERT_EQ(drawn.size(), 20u);
  for (float a : drawn) {
    EXPECT_EQ(a, expected);  // the value stepped in single precision
    expected = expected - 0.05f;
  }
  EXPECT_LT(m.alpha, 0.0f);
  EXPECT_GT(m.alpha, -1e-6f);  // no step after the last drawn one
  EXPECT_EQ(Layer().draw.red, 255);
  EXPECT_EQ(Layer().draw.alpha, 1.0f);
}

// --- drawing the living ------------------------------------------------------------

struct PoseCase {
  int vert;
  int victory;
  float row;
  friend void PrintTo(const PoseCase& c, std::ostream* os) {
    *os << "vert " << c.vert << " victory " << c.victory;
  }
};

class ManPoseTest : public ManTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(ManPoseTest, DrawnTintedInHisSolidColourAndHopsAfterAVictory) {
  const PoseCase& c = GetParam();
  TMan m;
  m.Init(c.vert);
  m.x = 120;
  m.y = 200;
  victory = c.victory;
  const std::vector<DrawOp> ops = Drawn(m);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].kind, DrawOp::Kind::kImage);
  EXPECT_EQ(ops[0].image, TMan::img);
  EXPECT_EQ(ops[0].frame, m.frame);
  EXPECT_EQ(ops[0].x, 120.0f);
  EXPECT_FLOAT_EQ(ops[0].y, c.row);
  EXPECT_EQ(ops[0].red, red[m.index]);
  EXPECT_EQ(ops[0].green, green[m.index]);
  EXPECT_EQ(ops[0].blue, blue[m.index]);
  EXPECT_EQ(ops[0].alpha, 1.0f);
  EXPECT_EQ(Layer().draw.red, 255);
  EXPECT_EQ(Layer().draw.green, 255);
  EXPECT_EQ(Layer().draw.blue, 255);
}

INSTANTIATE_TEST_SUITE_P(Poses, ManPoseTest,
                         ::testing::Values(PoseCase{-1, 0, 200.0f}, PoseCase{1, 0, 200.0f},
                                           PoseCase{-1, 30, 196.0f}, PoseCase{1, 30, 204.0f},
                                           PoseCase{1, 90, 208.0f}, PoseCase{-1, 270, 192.0f}),
                         PrintedName());

}  // namespace
