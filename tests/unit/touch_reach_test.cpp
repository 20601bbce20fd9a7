// A finger's room around the buttons: taps beside the menu's plates and the HUD
// bar's buttons, and beside the aim marker, on a phone's screen, against the
// same presses made with a mouse, which keep the exact rectangles. And a touch
// screen's player starting in exact fit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/game.h"
#include "battle/man.h"
#include "battle/team.h"
#include "frontend/menu.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/team_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace team_fixtures;

namespace {

// A phone held upright: 390 x 844 CSS pixels at three physical pixels each.
constexpr int kPhoneW = 390, kPhoneH = 844, kDensity = 3;

class TouchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadStartupSounds();
  }
  // The phone's screen in a scaling mode (0: whole-number scale, 1: exact fit).
  void UsePhone(int mode) {
    borderMode = mode;
    UseDesktop(kPhoneW * kDensity, kPhoneH * kDensity);
    be().Resize(be().Presented(), kPhoneW * kDensity, kPhoneH * kDensity, kPhoneW, kPhoneH);
    PollMouse();  // takes up the window's size
  }
  // A press at canvas point (x, y) by a finger or a mouse, read as the frame
  // reads it: the pointer is polled, the button is still down.
  void PressAt(float x, float y, PointerKind kind) {
    float px, py, wx, wy;
    CanvasToPixel(x, y, px, py);
    Layer().screen.PixelsToWindow(px, py, wx, wy);
    be().MoveMouse(be().Presented(), wx, wy);
    be().PressMouse(be().Presented(), kind);
    PollMouse();
  }
  int Played(const char* name) { return be().Sounds().CountPlayed(name); }
};

const char* KindName(PointerKind k) { return k == PointerKind::kTouch ? "finger" : "mouse"; }

// --- the menu's plates ------------------------------------------------------------

struct MenuTap {
  const char* name;
  int mode;  // borderMode
  PointerKind kind;
  float x, y;
  const char* outcome;
};
void PrintTo(const MenuTap& c, std::ostream* os) { *os << c.name << "_" << KindName(c.kind); }

class MenuTapTest : public TouchTest, public ::testing::WithParamInterface<MenuTap> {
 protected:
  // What the menu made of the press.
  std::string Outcome() {
    const int target = screenTarget;
    const int refusals = Played("noselect.ogg");
    try {
      MenuLogic();
    } catch (const ProgramExit&) {
      return "exit";
    }
    if (screenTarget != target) return "flip";
    if (gameOn != 0) {
      if (team[0]->human && team[1]->human) return "two players";
      return team[1]->human ? "person as team 1" : "person as team 0";
    }
    return Played("noselect.ogg") == refusals + 1 ? "refused" : "nothing";
  }
};

constexpr PointerKind kFinger = PointerKind::kTouch, kMouse = PointerKind::kMouse;

// The plates lie on rows 285 to 300: exit 124-156, team 1 166-182, two players
// 192-208, team 0 218-234, flip 244-275. On the phone at whole-number scale a
// canvas unit is 2/3 of a CSS pixel, so 22 CSS pixels reach 33 units; in exact
// fit it is 0.975, and they reach 22.6.
const MenuTap kMenuTaps[] = {
    {"inside", 0, kFinger, 200, 292.5f, "two players"},
    {"inside", 0, kMouse, 200, 292.5f, "two players"},
    {"below", 0, kFinger, 200, 310, "two players"},
    {"below", 0, kMouse, 200, 310, "refused"},
    {"on_the_edge", 0, kFinger, 166, 292.5f, "person as team 1"},
    {"on_the_edge", 0, kMouse, 166, 292.5f, "refused"},
    {"in_the_gap_nearer_the_left", 0, kFinger, 186, 292.5f, "person as team 1"},
    {"in_the_gap_nearer_the_right", 0, kFinger, 189, 292.5f, "two players"},
    {"left_of_exit", 0, kFinger, 100, 292.5f, "exit"},
    {"left_of_exit", 0, kMouse, 100, 292.5f, "refused"},
    {"right_of_flip", 0, kFinger, 290, 292.5f, "flip"},
    {"right_of_flip", 0, kMouse, 290, 292.5f, "refused"},
    {"out_of_reach_above", 0, kFinger, 200, 250, "refused"},
    {"out_of_reach_corner", 0, kFinger, 50, 50, "refused"},
    {"exact_fit_below", 1, kFinger, 200, 320, "two players"},
    {"exact_fit_further_below", 1, kFinger, 200, 325, "refused"},
    {"exact_fit_further_below", 1, kMouse, 200, 325, "refused"},
};

TEST_P(MenuTapTest, CountsForTheNearestPlateWithinAFingersReach) {
  const MenuTap& c = GetParam();
  UsePhone(c.mode);
  PressAt(c.x, c.y, c.kind);
  EXPECT_EQ(Outcome(), c.outcome) << "at (" << c.x << ", " << c.y << ")";
}
INSTANTIATE_TEST_SUITE_P(Phone, MenuTapTest, ::testing::ValuesIn(kMenuTaps), PrintedName());

TEST_F(MenuTapTest, AFingerBesideTheFlipPlateWhileTheScreenTurnsIsRefused) {
  UsePhone(0);
  screenRot = -50;
  screenTarget = -180;
  SetScreenRotation(-50.0f);
  PressAt(280, 292.5f, kFinger);
  EXPECT_EQ(Outcome(), "refused");
  EXPECT_EQ(screenTarget, -180);
}

// --- the HUD bar and the aim marker ----------------------------------------------

// team[1] (bar at rows 10 to 26) is a person's; its selected man stands at
// (100, 199), so an aim of 0 at power 16 puts the marker's grab square at x 112.5
// to 121.5, y 189 to 198.
class HudTapTest : public TouchTest {
 protected:
  void SetUpTurn() {
    SplitLevel();
    StandingTeam(+1, 0);
    TTeam& t = StandingTeam(-1, 1, 2);
    t.men[2]->x = 100;
    GiveTurn(-1);
    TTeam::angle = 0.0f;
    gameOn = 1;
  }
  TTeam& Human() { return *team[1]; }
  std::string Outcome() {
    const int target = screenTarget;
    const int refusals = Played("noselect.ogg");
    TTeam::dMode = 0;
    shot = nullptr;
    Human().HumanLogic();
    if (screenTarget != target) return "flip";
    if (gameOn == 0) return "exit";
    if (shot) return "fire";
    if (TTeam::dMode == 1) return "drag";
    return Played("noselect.ogg") == refusals + 1 ? "refused" : "silent";
  }
};

struct HudTap {
  const char* name;
  PointerKind kind;
  float x, y;
  const char* outcome;
};
void PrintTo(const HudTap& c, std::ostream* os) { *os << c.name << "_" << KindName(c.kind); }

class HudTapCases : public HudTapTest, public ::testing::WithParamInterface<HudTap> {};

// Whole-number scale on the phone: a finger reaches 33 canvas units.
const HudTap kHudTaps[] = {
    {"fire_inside", kFinger, 200, 18, "fire"},
    {"fire_inside", kMouse, 200, 18, "fire"},
    {"below_fire", kFinger, 200, 40, "fire"},
    {"below_fire", kMouse, 200, 40, "refused"},
    {"below_walk_left", kFinger, 174, 30, "silent"},
    {"below_walk_left", kMouse, 174, 30, "refused"},
    {"below_exit", kFinger, 20, 50, "exit"},
    {"below_exit", kMouse, 20, 50, "refused"},
    {"left_of_flip", kFinger, 340, 18, "flip"},
    {"left_of_flip", kMouse, 340, 18, "refused"},
    {"below_the_aim_marker", kFinger, 117, 215, "drag"},
    {"below_the_aim_marker", kMouse, 117, 215, "refused"},
    {"on_the_aim_marker", kMouse, 117, 193, "drag"},
    {"far_from_everything", kFinger, 300, 120, "refused"},
    {"beside_the_other_teams_bar", kFinger, 200, 370, "refused"},
};

TEST_P(HudTapCases, CountsForTheNearestButtonWithinAFingersReach) {
  const HudTap& c = GetParam();
  UsePhone(0);
  SetUpTurn();
  PressAt(c.x, c.y, c.kind);
  EXPECT_EQ(Outcome(), c.outcome) << "at (" << c.x << ", " << c.y << ")";
}
INSTANTIATE_TEST_SUITE_P(Phone, HudTapCases, ::testing::ValuesIn(kHudTaps), PrintedName());

TEST_F(HudTapTest, AFingerBesideFlipWhileTheViewTurnsIsRefused) {
  UsePhone(0);
  SetUpTurn();
  screenRot = -2;
  screenTarget = -180;
  SetScreenRotation(-2.0f);
  PressAt(345, 18, kFinger);
  EXPECT_EQ(Outcome(), "refused");
  EXPECT_EQ(screenTarget, -180);
}

TEST_F(HudTapTest, AFingerHeldBesideAWalkButtonWalksAMouseDoesNot) {
  for (const PointerKind kind : {kFinger, kMouse}) {
    UsePhone(0);
    SetUpTurn();
    timer = CreateTimer(60.0);
    PressAt(174, 32, kind);  // 6 units under walk-left
    const int x = Human().men[2]->x;
    for (int frame = 0; frame < 8; ++frame) {
      Human().HumanLogic();
      be().AdvanceClock(16666667);  // one tick of the 60 Hz timer
    }
    if (kind == kFinger)
      EXPECT_LT(Human().men[2]->x, x) << KindName(kind);
    else
      EXPECT_EQ(Human().men[2]->x, x) << KindName(kind);
    ResetGlobals();
    LoadStartupSounds();
  }
}

// --- starting in exact fit ---------------------------------------------------------

struct StartCase {
  const char* name;
  bool coarse;
  int borderMode;
  int canvasMode;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartModeTest : public GameTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartModeTest, ATouchScreenStartsInExactFit) {
  const StartCase& c = GetParam();
  ClearResources();
  be().coarsePointer = c.coarse;
  be().TapKey(1, kKeyEscape);  // the intro cut short: this is about start-up
  Startup();
  EXPECT_EQ(borderMode, c.borderMode);
  EXPECT_EQ(Layer().screen.mode, c.canvasMode);
  // F still switches to the other mode.
  Layer().input.Press(kKeyF);
  DoScreen();
  EXPECT_EQ(borderMode, 1 - c.borderMode);
}
const StartCase kStarts[] = {
    {"mouse_whole_number_scale", false, 0, kBorderWholeScale},
    {"touch_screen_exact_fit", true, 1, kBorderExactFit},
};
INSTANTIATE_TEST_SUITE_P(Pointer, StartModeTest, ::testing::ValuesIn(kStarts), PrintedName());

}  // namespace
