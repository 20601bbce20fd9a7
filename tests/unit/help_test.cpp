// The help overlay: which labels, where, upright on the screen, loaded lazily.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/man.h"
#include "battle/team.h"
#include "frontend/help.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

struct Label {
  std::string name;
  float x, y;
};

class HelpTest : public GameTest {
 protected:
  // The help labels of one frame that draws only the overlay.
  std::vector<DrawOp> DrawOverlay() {
    Cls();
    DrawHelp();
    Flip();
    return HelpOps();
  }

  std::vector<DrawOp> HelpOps() {
    std::vector<DrawOp> ops;
    for (const DrawOp& op : be().LastFrame())
      if (op.kind == DrawOp::Kind::kImage && op.image->name.rfind("help", 0) == 0)
        ops.push_back(op);
    return ops;
  }

  // Shows the picture at this rotation, as DoScreen would.
  static void TurnScreen(int rot) {
    screenRot = rot;
    SetScreenRotation(static_cast<float>(rot));
  }

  // Two teams of eight men placed by hand; team[slot] has men[nMan] at (x, y).
  static void BuildTeams() {
    for (int slot = 0; slot < 2; ++slot) {
      auto t = std::make_shared<TTeam>();
      t->vert = slot == 0 ? 1 : -1;
      for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<TMan>();
        m->x = 40 * i + 10 + slot;
        m->y = slot == 0 ? 300 : 100;
        m->vert = t->vert;
        m->live = 1;
        t->men[static_cast<size_t>(i)] = m;
      }
      team[static_cast<size_t>(slot)] = t;
    }
  }

  static void ExpectLabels(const std::vector<DrawOp>& ops, const std::vector<Label>& labels) {
    ASSERT_EQ(ops.size(), labels.size());
    for (size_t k = 0; k < labels.size(); ++k) {
      SCOPED_TRACE(labels[k].name);
      EXPECT_EQ(ops[k].image->name, labels[k].name);
      EXPECT_EQ(ops[k].frame, 0);
      EXPECT_EQ(ops[k].x, labels[k].x);
      EXPECT_EQ(ops[k].y, labels[k].y);
    }
  }

  // Red, turned back by the screen rotation: upright on the physical screen.
  static void ExpectRedAndUpright(const std::vector<DrawOp>& ops) {
    for (const DrawOp& op : ops) {
      SCOPED_TRACE(op.image->name);
      EXPECT_EQ(op.red, 255);
      EXPECT_EQ(op.green, 0);
      EXPECT_EQ(op.blue, 0);
      EXPECT_FLOAT_EQ(op.alpha, 1.0f);
      EXPECT_EQ(op.rotation, static_cast<float>(screenRot));
      EXPECT_NEAR(op.corners[1], op.corners[3], 1e-3);  // top edge level on the screen
      EXPECT_LT(op.corners[0], op.corners[2]);          // and running left to right
      EXPECT_LT(op.corners[1], op.corners[5]);          // with the top above the bottom
    }
  }

  static void ExpectRestingState() {
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(GetRotation(), 0.0f);
  }
};

const std::vector<Label> kMenuLabels = {{"help6.png", 200, 310},
                                        {"help7.png", 107, 289},
                                        {"help3.png", 310, 289},
                                        {"help5.png", 200, -8}};

// At rest either way up, and halfway through a turn.
class HelpMenuTest : public HelpTest, public ::testing::WithParamInterface<int> {};

TEST_P(HelpMenuTest, FourLabelsAtTheMenuPlatesReadingUpright) {
  TurnScreen(GetParam());
  SetColor(10, 20, 30);
  SetRotation(33.0f);
  const auto ops = DrawOverlay();
  ExpectLabels(ops, kMenuLabels);
  ExpectRedAndUpright(ops);
  ExpectRestingState();
}

INSTANTIATE_TEST_SUITE_P(ScreenRotations, HelpMenuTest, ::testing::Values(0, 180, -180, -90, -272),
                         [](const auto& tested) { return "Rotation" + PrintedName()(tested); });

struct MatchCase {
  const char* name;
  int turn;  // TTeam::turn: +1 puts team[0] on turn, -1 team[1]
  int nMan;
  float angle, power;
  float barY;  // middle row of the HUD bar of the team on turn
  int screen;
};
// Names the case in failure messages.
std::ostream& operator<<(std::ostream& os, const MatchCase& c) { return os << c.name; }

class HelpMatchTest : public HelpTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(HelpMatchTest, FiveLabelsAtTheHudBarOfTheTeamOnTurnAndAtItsAimTip) {
  const MatchCase& c = GetParam();
  BuildTeams();
  gameOn = 1;
  TTeam::turn = c.turn;
  TTeam::angle = c.angle;
  TTeam::power = c.power;
  TTeam& onTurn = *team[c.turn == 1 ? 0 : 1];
  onTurn.nMan = c.nMan;
  const TMan& m = *onTurn.men[static_cast<size_t>(c.nMan)];
  TurnScreen(c.screen);

  // The aim tip of the aim marker, in double precision and only then rounded; the
  // cases are chosen so that working in single precision would miss it.
  const double tipX = (m.x + 1) + Cos(c.angle) * c.power;
  const double tipY = (m.y + 0.5 + c.turn * 6) + Sin(c.angle) * c.power;
  const float singleX = static_cast<float>(m.x + 1) + static_cast<float>(Cos(c.angle)) * c.power;
  const float singleY =
      static_cast<float>(m.y + 0.5f + c.turn * 6) + static_cast<float>(Sin(c.angle)) * c.power;
  ASSERT_TRUE(singleX != static_cast<float>(tipX) || singleY != static_cast<float>(tipY));

  SetColor(10, 20, 30);
  SetRotation(33.0f);
  const auto ops = DrawOverlay();
  ExpectLabels(ops, {{"help1.png", 25, c.barY},
                     {"help3.png", 374, c.barY},
                     {"help4.png", 200, c.barY},
                     {"help2.png", static_cast<float>(tipX), static_cast<float>(tipY)},
                     {"help5.png", 200, -8}});
  ExpectRedAndUpright(ops);
  ExpectRestingState();
}

INSTANTIATE_TEST_SUITE_P(
    TeamOnTurn, HelpMatchTest,
    ::testing::Values(MatchCase{"Team0AtTheBottomBar", 1, 3, -146.0f, 31.7f, 382.0f, 0},
                      MatchCase{"Team1AtTheTopBar", -1, 6, -135.0f, 23.5f, 18.0f, 0},
                      MatchCase{"Team0UpsideDown", 1, 3, -146.0f, 31.7f, 382.0f, -180},
                      MatchCase{"Team1WhileTurning", -1, 6, -135.0f, 23.5f, 18.0f, -47}),
    CaseName());

TEST_F(HelpTest, LabelsKeepTheirHandles) {
  BuildTeams();
  gameOn = 1;
  DrawHelp();
  gameOn = 0;
  DrawHelp();
  struct Handle {
    const ImagePtr& image;
    float x, y;
  };
  const Handle handles[] = {{imgHelp1, 41.5f, 3.0f}, {imgHelp2, 54.5f, 0.0f},
                            {imgHelp3, 55.5f, 3.0f}, {imgHelp4, 54.0f, 9.0f},
                            {imgHelp5, 55.5f, 7.0f}, {imgHelp6, 42.0f, 7.0f},
                            {imgHelp7, 31.0f, 3.0f}};
  for (const Handle& h : handles) {
    ASSERT_NE(h.image, nullptr);
    SCOPED_TRACE(h.image->name);
    EXPECT_EQ(h.image->handleX, h.x);
    EXPECT_EQ(h.image->handleY, h.y);
    EXPECT_EQ(h.image->cellCount, 1);
  }
}

TEST_F(HelpTest, MenuLoadsOnlyItsGroupsAndAMatchAddsItsOwn) {
  DrawHelp();
  EXPECT_TRUE(imgHelp3 && imgHelp5 && imgHelp6 && imgHelp7);
  EXPECT_FALSE(imgHelp1 || imgHelp2 || imgHelp4);
  const ImagePtr shared3 = imgHelp3, shared5 = imgHelp5, menu6 = imgHelp6;

  BuildTeams();
  gameOn = 1;
  DrawHelp();
  EXPECT_TRUE(imgHelp1 && imgHelp2 && imgHelp4);
  EXPECT_EQ(imgHelp3, shared3);  // loaded once, kept
  EXPECT_EQ(imgHelp5, shared5);
  EXPECT_EQ(imgHelp6, menu6);
}

TEST_F(HelpTest, MatchLoadsOnlyItsGroupsAndTheMenuAddsItsOwn) {
  BuildTeams();
  gameOn = 1;
  DrawHelp();
  EXPECT_TRUE(imgHelp3 && imgHelp5 && imgHelp1 && imgHelp2 && imgHelp4);
  EXPECT_FALSE(imgHelp6 || imgHelp7);
  const ImagePtr match1 = imgHelp1, shared3 = imgHelp3;

  DrawHelp();
  EXPECT_EQ(imgHelp1, match1);
  gameOn = 0;
  DrawHelp();
  EXPECT_TRUE(imgHelp6 && imgHelp7);
  EXPECT_EQ(imgHelp3, shared3);
}

// The main loop draws the overlay last, over the menu, while H or F1 is held.
class HelpKeyTest : public HelpTest, public ::testing::WithParamInterface<int> {};

TEST_P(HelpKeyTest, HoldingTheKeyShowsTheLabelsOverTheMenuUntilReleased) {
  timer = CreateTimer(60);
  be().PressKey(0, GetParam());
  be().ReleaseKey(2, GetParam());
  MainLoopPass();
  const auto& frame = be().LastFrame();
  ASSERT_GE(frame.size(), 4u);
  for (size_t k = frame.size() - 4; k < frame.size(); ++k) {
    ASSERT_EQ(frame[k].kind, DrawOp::Kind::kImage);
    EXPECT_EQ(frame[k].image->name, kMenuLabels[k - (frame.size() - 4)].name);
  }
  MainLoopPass();
  EXPECT_EQ(HelpOps().size(), 4u);
  MainLoopPass();
  EXPECT_TRUE(HelpOps().empty());
}

INSTANTIATE_TEST_SUITE_P(HOrF1, HelpKeyTest, ::testing::Values(kKeyH, kKeyF1),
                         [](const auto& tested) { return tested.param == kKeyH ? "H" : "F1"; });

}  // namespace
