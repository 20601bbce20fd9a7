// The shot: its flight under the shooter's gravity, the pixel where it stops,
// the crater and the blast that kills enemy men, the trail it draws, and the
// turn it passes twenty frames after exploding.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/layer/layer_state.h"
#include "tests/unit/battle_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace battle_fixtures;

namespace {

class ShotTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadStartupSounds();
    NewLevel();
    NewTeam(1);
    NewTeam(-1);
  }
  static TShot& Launch(float x, float y, float xVel, float yVel, int shooter) {
    shot = std::make_shared<TShot>();
    shot->Init(x, y, xVel, yVel, shooter);
    return *shot;
  }
  int Played(const char* name) { return be().Sounds().CountPlayed(name); }
  // What one frame showed of the shot.
  static std::vector<DrawOp> Drawn() {
    shot->Draw();
    Flip();
    return Layer().shown;
  }
};

TEST_F(ShotTest, FliesUnderGravityAppliedBeforeEachMove) {
  PaintField(1);  // nothing stops a shot of team -1 but the edge
  TShot& s = Launch(100.5f, 300.5f, 5.0f, -3.0f, -1);
  EXPECT_EQ(Played("shoot.ogg"), 1);
  EXPECT_EQ(s.alpha, 1.0f);
  const std::vector<std::pair<float, float>> path = {
      {100.5f, 300.5f}, {105.5f, 298.5f}, {110.5f, 297.5f}, {115.5f, 297.5f}, {120.5f, 298.5f}};
  for (size_t f = 1; f < path.size(); ++f) {
    s.Logic();
    EXPECT_EQ(s.x, path[f].first) << "frame " << f;
    EXPECT_EQ(s.y, path[f].second) << "frame " << f;
  }
  EXPECT_EQ(s.hit, 0);
  EXPECT_EQ(s.yVel, 1.0f);
  ASSERT_EQ(s.tail.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(s.tail[i]->x, path[i].first);
    EXPECT_EQ(s.tail[i]->y, path[i].second);
  }
  EXPECT_EQ(Played("explosion.ogg"), 0);
}

TEST_F(ShotTest, TrailIsTheChainOfSegmentsBetweenItsNodes) {
  PaintField(1);
  TShot& s = Launch(100.5f, 300.5f, 5.0f, -3.0f, -1);
  for (int f = 0; f < 4; ++f) s.Logic();
  const std::vector<DrawOp> ops = Drawn();
  ASSERT_EQ(ops.size(), 4u);  // no line into the launch point, no blast yet
  for (size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].kind, DrawOp::Kind::kLine);
    EXPECT_EQ(ops[i].x, s.tail[i]->x);
    EXPECT_EQ(ops[i].y, s.tail[i]->y);
    EXPECT_EQ(ops[i].w, s.tail[i + 1]->x);  // a line's second end
    EXPECT_EQ(ops[i].h, s.tail[i + 1]->y);
    EXPECT_EQ(ops[i].red, red[2]);
    EXPECT_EQ(ops[i].green, green[2]);
    EXPECT_EQ(ops[i].blue, blue[2]);
    EXPECT_EQ(ops[i].alpha, 1.0f);
  }
  EXPECT_EQ(Layer().draw.red, 255);
  EXPECT_EQ(Layer().draw.alpha, 1.0f);
}

TEST_F(ShotTest, MoveWithinOnePixelTestsNothing) {
  PaintField(-1);
  PaintPixel(50, 50, 1);  // the shooter's ground, under the shot already
  TShot& s = Launch(50.2f, 50.5f, 0.3f, 0.9f, 1);
  s.Logic();
  EXPECT_EQ(static_cast<int>(s.x), 50);
  EXPECT_EQ(static_cast<int>(s.y), 50);
  EXPECT_EQ(s.hit, 0);
  EXPECT_EQ(s.tail.size(), 2u);
}

TEST_F(ShotTest, PositionsTruncateTowardZero) {
  PaintField(1);
  TShot& s = Launch(0.5f, 200.5f, -1.0f, -1.0f, -1);
  s.Logic();  // at x = -0.5: still pixel 0
  EXPECT_EQ(s.x, -0.5f);
  EXPECT_EQ(s.hit, 0);
  s.Logic();  // at (-1.5, 201.5): pixel -1 is off the field
  EXPECT_EQ(s.hit, 1);
  EXPECT_EQ(s.x, -1.0f);
  EXPECT_EQ(s.y, 201.0f);
  EXPECT_EQ(s.tail.size(), 2u);  // none for the frame of the explosion
}

// --- leaving the field ------------------------------------------------------------

struct EdgeCase {
  float x, y, xVel, yVel;
  int shooter;
  int cx, cy, cw, ch;  // the open corridor the shot flies along
  int hitX, hitY;
  int bx, by, w, h;
  friend void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "from (" << c.x << ", " << c.y << ") velocity (" << c.xVel << ", " << c.yVel << ")";
  }
};

class ShotLeaveFieldTest : public ShotTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ShotLeaveFieldTest, ExplodesOnTheFirstPixelOutside) {
  const EdgeCase& c = GetParam();
  PaintField(c.shooter);  // the shooter's ground everywhere but the corridor
  PaintRect(c.cx, c.cy, c.cw, c.ch, -c.shooter);
  TShot& s = Launch(c.x, c.y, c.xVel, c.yVel, c.shooter);
  s.Logic();
  EXPECT_EQ(s.hit, 1);
  EXPECT_EQ(s.x, static_cast<float>(c.hitX));
  EXPECT_EQ(s.y, static_cast<float>(c.hitY));
  EXPECT_EQ(s.bx, c.bx);
  EXPECT_EQ(s.by, c.by);
  EXPECT_EQ(s.w, c.w);
  EXPECT_EQ(s.h, c.h);
  // The crater, in the shooter's open colour, is the blast rectangle exactly.
  EXPECT_EQ(DiffFromRect(ClassColour(-c.shooter), c.bx, c.by, c.bx + c.w - 1, c.by + c.h - 1), "");
  EXPECT_EQ(Played("explosion.ogg"), 1);
  EXPECT_EQ(Played("explosion2.ogg"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ShotLeaveFieldTest,
    ::testing::Values(
        EdgeCase{2.5f, 200.5f, -4, -1, -1, 0, 200, 3, 1, -1, 200, 0, 184, 15, 32},       // left
        EdgeCase{397.5f, 100.5f, 4, -1, -1, 397, 100, 3, 1, 400, 100, 384, 84, 16, 32},  // right
        EdgeCase{50.5f, 397.5f, 0, 3, -1, 50, 397, 1, 3, 50, 400, 34, 384, 32, 16},      // bottom
        EdgeCase{50.5f, 2.5f, 0, -3, 1, 50, 0, 1, 3, 50, -1, 34, 0, 32, 15}),            // top
    PrintedName());

// --- the blast --------------------------------------------------------------------

// Fires a shot of `shooter` that explodes on the shooter's ground at (200, cy):
// the whole field is that ground, and the shot starts half a pixel before it.
void ExplodeAt(int shooter, int cy) {
  PaintField(shooter);
  shot = std::make_shared<TShot>();
  shot->Init(200.5f, static_cast<float>(cy) - 0.5f, 0.0f, static_cast<float>(1 + shooter), shooter);
  shot->Logic();
}

TEST_F(ShotTest, ExplosionDigsACraterInTheShootersGround) {
  ExplodeAt(1, 150);
  ASSERT_EQ(shot->hit, 1);
  EXPECT_EQ(shot->x, 200.0f);
  EXPECT_EQ(shot->y, 150.0f);
  EXPECT_EQ(DiffFromRect(ClassColour(-1), 184, 134, 215, 165), "");
  EXPECT_EQ(shot->bx, 184);
  EXPECT_EQ(shot->by, 134);
  EXPECT_EQ(shot->w, 32);
  EXPECT_EQ(shot->h, 32);
  EXPECT_EQ(level->altered, 1);
}

struct BlastCase {
  int shooter, cy;
  int mx, my;  // an enemy man
  bool dies;
  friend void PrintTo(const BlastCase& c, std::ostream* os) {
    *os << "shooter " << c.shooter << " blast at y " << c.cy << " enemy at (" << c.mx << ", "
        << c.my << ") " << (c.dies ? "dies" : "lives");
  }
};

class ShotBlastTest : public ShotTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(ShotBlastTest, KillsEnemiesTouchingTheBlastOnly) {
  const BlastCase& c = GetParam();
  TTeam& own = *team[c.shooter > 0 ? 0 : 1];
  TTeam& enemy = *team[c.shooter > 0 ? 1 : 0];
  TMan& foe = PlaceMan(enemy, 4, c.mx, c.my);
  TMan& friendly = PlaceMan(own, 0, 200, c.cy);  // in the middle of it, and safe
  ExplodeAt(c.shooter, c.cy);
  EXPECT_EQ(foe.live, c.dies ? 0 : 1);
  EXPECT_EQ(friendly.live, 1);
  EXPECT_EQ(Played("explosion.ogg"), 1);
  EXPECT_EQ(Played("explosion2.ogg"), c.dies ? 1 : 0);
  if (c.dies) {
    EXPECT_EQ(foe.alpha, 1.0f);  // his crater is fresh
  }
}

// Blast (184, cy - 16, 32, 32); the far edges, one past the square, count. A man
// of the other team is hit on his foot row and the 8 rows on his body side.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ShotBlastTest,
    ::testing::Values(BlastCase{1, 150, 190, 170, true}, BlastCase{1, 150, 190, 175, false},
                      BlastCase{1, 150, 190, 174, true}, BlastCase{1, 150, 190, 134, true},
                      BlastCase{1, 150, 190, 133, false}, BlastCase{1, 150, 183, 150, true},
                      BlastCase{1, 150, 182, 150, false}, BlastCase{1, 150, 216, 150, true},
                      BlastCase{1, 150, 217, 150, false}, BlastCase{-1, 250, 190, 226, true},
                      BlastCase{-1, 250, 190, 225, false}, BlastCase{-1, 250, 190, 266, true},
                      BlastCase{-1, 250, 190, 267, false}),
    PrintedName());

struct PairCase {
  int x1, y1, x2, y2;  // two men of team[1] in slots 0 and 1
  int directHits;
  friend void PrintTo(const PairCase& c, std::ostream* os) {
    *os << "men at (" << c.x1 << ", " << c.y1 << ") and (" << c.x2 << ", " << c.y2 << ")";
  }
};

class ShotTwoVictimsTest : public ShotTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ShotTwoVictimsTest, SecondExplosionSoundsOnlyForDirectHits) {
  const PairCase& c = GetParam();
  TMan& a = PlaceMan(*team[1], 0, c.x1, c.y1);
  TMan& b = PlaceMan(*team[1], 1, c.x2, c.y2);
  ExplodeAt(1, 150);
  EXPECT_EQ(a.live, 0);
  EXPECT_EQ(b.live, 0);
  EXPECT_EQ(Played("explosion2.ogg"), c.directHits);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ShotTwoVictimsTest,
                         ::testing::Values(PairCase{185, 150, 214, 150, 2},   // apart
                                           PairCase{190, 150, 195, 150, 1},   // a's crater takes b
                                           PairCase{195, 174, 200, 178, 1}),  // b beyond the blast
                         PrintedName());

// --- fading and passing the turn ----------------------------------------------------

TEST_F(ShotTest, PassesTheTurnOnTheTwentiethFrameAfterItsExplosion) {
  FillTeam(*team[0]);
  FillTeam(*team[1]);
  TTeam::turn = 1;  // team[0] fired
  ExplodeAt(1, 150);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->hit, 1);
  // The main loop: the explosion frame is drawn, then each frame runs the shot's
  // logic before drawing it.
  std::vector<float> blastAlphas;
  for (int frame = 0; frame <= 20; ++frame) {
    if (frame > 0) shot->Logic();  // the last one releases the shot inside Logic
    if (frame < 20) {
      ASSERT_TRUE(shot) << "frame " << frame;
      EXPECT_EQ(TTeam::turn, 1) << "frame " << frame;
      for (const DrawOp& op : Drawn()) {
        if (op.kind == DrawOp::Kind::kRect) {
          blastAlphas.push_back(op.alpha);
          EXPECT_EQ(op.x, 184.0f);
          EXPECT_EQ(op.y, 134.0f);
          EXPECT_EQ(op.w, 32.0f);
          EXPECT_EQ(op.h, 32.0f);
        }
      }
    }
  }
  EXPECT_FALSE(shot);
  EXPECT_EQ(TTeam::turn, -1);
  ASSERT_EQ(blastAlphas.size(), 20u);
  float expected = 1.0f;
  for (float a : blastAlphas) {
    EXPECT_EQ(a, expected);
    expected = expected - 0.05f;
  }
  EXPECT_EQ(Layer().draw.alpha, 1.0f);
}

TEST_F(ShotTest, FadedTrailAndBlastAreDrawnTogether) {
  PaintField(-1);
  PaintRect(0, 300, 400, 100, 1);
  TShot& s = Launch(100.5f, 100.5f, 2.0f, 40.0f, 1);  // thrown down into colour 0
  while (s.hit == 0) s.Logic();
  ASSERT_GE(s.tail.size(), 2u);
  s.Logic();  // one step of the fade
  const std::vector<DrawOp> ops = Drawn();
  ASSERT_EQ(ops.size(), s.tail.size());  // the lines, then the blast
  for (size_t i = 0; i + 1 < ops.size(); ++i) EXPECT_EQ(ops[i].kind, DrawOp::Kind::kLine);
  EXPECT_EQ(ops.back().kind, DrawOp::Kind::kRect);
  for (const DrawOp& op : ops) EXPECT_EQ(op.alpha, 0.95f);
}

}  // namespace
