// Drawing a team: its men, the shrinking selection marker and the aim marker of
// the team on turn, and the HUD bar at the opacity that tells whose turn it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/draw/draw_op.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/team_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace team_fixtures;

namespace {

// Checks what a single team's Draw leaves in the recorded frame, picking the operations out by
// image name or by kind. SetUp puts a computer team[0] with man 5 selected and a human team[1]
// with man 2 selected on a split terrain, and gives team[1] the turn. The tests then change the
// globals that Draw depends on (turn, shot, victory, aim), draw one team and flip. Draw also
// shrinks the shared TTeam::scale, so the number of frames drawn matters wherever the marker's
// size is checked.
class TeamDisplayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SetFrameSkipping(false);
    SplitLevel();
    // Draw needs the images that a match's first Init loads.
    TTeam loader;
    loader.Init(+1, 0);
    StandingTeam(+1, 0, 5);
    StandingTeam(-1, 1, 2);
    team[1]->men[2]->x = 110;
    GiveTurn(-1);
  }
  // The operations of a frame in which only this team was drawn.
  std::vector<DrawOp> Drawn(TTeam& t) {
    t.Draw();
    // LastFrame gives the finished frame, so the flip must come between drawing and reading.
    Flip();
    return be().LastFrame();
  }
  // Matches keep their drawing order, so a test may index them. The image pointer is tested before
  // its name is read.
  static std::vector<DrawOp> Of(const std::vector<DrawOp>& ops, const std::string& image) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
      if (op.kind == DrawOp::Kind::kImage && op.image && op.image->name == image) out.push_back(op);
    return out;
  }
  static std::vector<DrawOp> Rects(const std::vector<DrawOp>& ops) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
      if (op.kind == DrawOp::Kind::kRect) out.push_back(op);
    return out;
  }
};

// Markers need the turn, no shot in play and victory at 0, all together. The bar is at 0.1 for a
// team off turn or while a shot flies; otherwise it is 1.0 for a human and 0.5 for the computer,
// and a nonzero victory changes only the markers.
TEST_F(TeamDisplayTest, BarOpacityShowsWhoseTurnAndWhoPlays) {
  struct Case {
    const char* situation;
    int drawn;  // which team is drawn
    // Applied to team[1] even in the rows that draw team[0], where it must not lift the drawn bar
    // above 0.1.
    int human;  // of the team on turn, team[1]
    bool shotInPlay;
    int won;  // victory
    float alpha;
    bool markers;
  };
  const Case cases[] = {
      {"human on turn", 1, 1, false, 0, 1.0f, true},
      {"computer on turn", 1, 0, false, 0, 0.5f, true},
      {"not on turn", 0, 1, false, 0, 0.1f, false},
      {"shot flying, on turn", 1, 1, true, 0, 0.1f, false},
      {"shot flying, computer on turn", 1, 0, true, 0, 0.1f, false},
      {"shot flying, not on turn", 0, 1, true, 0, 0.1f, false},
      {"human winner", 1, 1, false, 13, 1.0f, false},
      {"computer winner", 1, 0, false, 13, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    // Every row sets all three globals again, so nothing carries over from the row before.
    team[1]->human = c.human;
    shot = c.shotInPlay ? std::make_shared<TShot>() : nullptr;
    victory = c.won;
    TTeam& t = *team[c.drawn];
    const std::vector<DrawOp> ops = Drawn(t);

    const std::vector<DrawOp> hud = Of(ops, "hud.png");
    ASSERT_EQ(hud.size(), 2u);
    EXPECT_EQ(hud[0].frame, 0);  // the plates, in the background colour
    EXPECT_EQ(hud[1].frame, 1);  // outlines and labels in the team's colour
    for (const DrawOp& op : hud) {
      EXPECT_EQ(op.alpha, c.alpha);
      EXPECT_EQ(op.x, 0.0f);
      EXPECT_EQ(op.y, static_cast<float>(t.hudY));
    }
    // Palette entry 2 serves both teams as background; entries 0 and 1 are the teams' own.
    EXPECT_EQ(hud[0].red, red[2]);
    EXPECT_EQ(hud[0].green, green[2]);
    EXPECT_EQ(hud[0].blue, blue[2]);
    EXPECT_EQ(hud[1].red, red[t.index]);
    EXPECT_EQ(hud[1].green, green[t.index]);
    EXPECT_EQ(hud[1].blue, blue[t.index]);

    EXPECT_EQ(Of(ops, "man.png").size(), 8u);
    EXPECT_EQ(Of(ops, "mansel.png").size(), c.markers ? 1u : 0u);
    EXPECT_EQ(Rects(ops).size(), c.markers ? 4u : 0u);

    // Drawing leaves the resting state behind it.
    int r = 0, g = 0, b = 0;
    GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_EQ(GetAlpha(), 1.0f);
    float sx = 0, sy = 0;
    GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
  }
}

// Later operations cover earlier ones, so the order decides what stays visible where they overlap.
TEST_F(TeamDisplayTest, MenComeFirstThenMarkersThenTheBar) {
  const std::vector<DrawOp> ops = Drawn(*team[1]);
  ASSERT_EQ(ops.size(), 8u + 1u + 4u + 2u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ops[i].image->name, "man.png");
  EXPECT_EQ(ops[8].image->name, "mansel.png");
  for (int i = 9; i < 13; ++i) EXPECT_EQ(ops[i].kind, DrawOp::Kind::kRect);
  EXPECT_EQ(ops[13].image->name, "hud.png");
  EXPECT_EQ(ops[14].image->name, "hud.png");
}

TEST_F(TeamDisplayTest, SelectionMarkerShrinksFrom24ToItsSizeOnThe24thFrame) {
  for (int f = 1; f <= 26; ++f) {
    const std::vector<DrawOp> sel = Of(Drawn(*team[1]), "mansel.png");
    ASSERT_EQ(sel.size(), 1u);
    // GiveTurn leaves the scale at 25 and it drops by one before the marker is drawn: frame 1
    // shows 24, frame 23 shows 2, and from frame 24 on it stays at 1.
    const float expected = f < 24 ? 25.0f - f : 1.0f;
    EXPECT_EQ(sel[0].scaleX, expected) << "frame " << f;
    EXPECT_EQ(sel[0].scaleY, expected) << "frame " << f;
    EXPECT_EQ(sel[0].frame, 0);  // team[1]'s marker opens downward onto its ground
    EXPECT_EQ(sel[0].x, 110.0f);
    EXPECT_EQ(sel[0].y, 199.0f);
  }
  // It shrinks only while it is drawn.
  TTeam::scale = 25.0f;
  Drawn(*team[0]);
  shot = std::make_shared<TShot>();
  // This team is on turn, so only the shot can keep the scale at 25 here.
  Drawn(*team[1]);
  EXPECT_EQ(TTeam::scale, 25.0f);
}

// Each rectangle is centred on a point between the launch point and the tip, which lies power
// pixels away along the angle. For power 16 at -90 the tip is (111, 177.5), so its 3 x 3 square
// starts at (109.5, 176); the 75% dot is at (111, 181.5) and starts at (110.5, 181).
TEST_F(TeamDisplayTest, AimMarkerIsTheTipSquareAndThreeDotsTowardIt) {
  struct Rect {
    float x, y, w, h;
  };
  struct Case {
    int vert;
    float angle, power;
    Rect tip, dot75, dot50, dot25;
  };
  // team[1]'s man at (110, 199), launch point (111, 193.5); team[0]'s man 5 at
  // (245, 200), launch point (246, 206.5).
  const Case cases[] = {
      {-1,
       -90,
       16,
       {109.5f, 176, 3, 3},
       {110.5f, 181, 1, 1},
       {110.5f, 185, 1, 1},
       {110.5f, 189, 1, 1}},
      {-1,
       0,
       32,
       {141.5f, 192, 3, 3},
       {134.5f, 193, 1, 1},
       {126.5f, 193, 1, 1},
       {118.5f, 193, 1, 1}},
      {-1,
       37,
       0,
       {109.5f, 192, 3, 3},
       {110.5f, 193, 1, 1},
       {110.5f, 193, 1, 1},
       {110.5f, 193, 1, 1}},
      {+1,
       90,
       16,
       {244.5f, 221, 3, 3},
       {245.5f, 218, 1, 1},
       {245.5f, 214, 1, 1},
       {245.5f, 210, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vert << " at " << c.angle << ", power " << c.power);
    // The turn must match the team drawn below, or no markers appear at all.
    TTeam::turn = c.vert;
    TTeam::angle = c.angle;
    TTeam::power = c.power;
    const std::vector<DrawOp> rects = Rects(Drawn(*team[c.vert > 0 ? 0 : 1]));
    ASSERT_EQ(rects.size(), 4u);
    const Rect want[] = {c.tip, c.dot75, c.dot50, c.dot25};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(rects[i].x, want[i].x, 1e-4) << "rectangle " << i;
      EXPECT_NEAR(rects[i].y, want[i].y, 1e-4) << "rectangle " << i;
      EXPECT_EQ(rects[i].w, want[i].w);
      EXPECT_EQ(rects[i].h, want[i].h);
      EXPECT_EQ(rects[i].alpha, 1.0f);
      EXPECT_EQ(rects[i].red, red[2]);
      EXPECT_EQ(rects[i].green, green[2]);
      EXPECT_EQ(rects[i].blue, blue[2]);
    }
  }
}

}  // namespace
