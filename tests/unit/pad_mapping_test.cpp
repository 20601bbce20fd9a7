// The game controller turned into the keys, the pointer and the left button the
// game reads: each control on its own, then a menu plate and a shot through the
// game itself.
#include <gtest/gtest.h>
#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/match.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/input/pad_mapping.h"
#include "platform/layer/layer_state.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

struct PadCase {
  const char* name;
  bool pointing;
  std::function<void(PadState&)> set;
  std::vector<int> held;  // keys the controller holds afterwards, in this order of codes
  std::vector<int> hit;   // keys with one hit
  int mouseHits;
  bool mouseDown;
};
// A failing case says which it was.
void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class PadMappingTest : public ::testing::TestWithParam<PadCase> {};

std::vector<int> Held(const InputState& in) {
  std::vector<int> keys;
  for (int k = 0; k < 256; ++k)
    if (in.padKeyDown[k]) keys.push_back(k);
  return keys;
}
std::vector<int> Hit(const InputState& in) {
  std::vector<int> keys;
  for (int k = 0; k < 256; ++k)
    if (in.keyHits[k] != 0) keys.push_back(k);
  return keys;
}
void Press(PadState& p, int b) {
  p.down[b] = true;
  ++p.presses[b];
}

TEST_P(PadMappingTest, ControlBecomesTheGamesOwnInput) {
  const PadCase& c = GetParam();
  InputState in;
  PadMapping m;
  c.set(in.pad);
  ApplyPad(m, PadView{c.pointing, 1.0f, 1024, 768}, in);
  EXPECT_EQ(Held(in), c.held);
  EXPECT_EQ(Hit(in), c.hit);
  EXPECT_EQ(in.mouseHits, c.mouseHits);
  EXPECT_EQ(in.padMouseDown, c.mouseDown);
  for (int b = 0; b < kPadButtonCount; ++b) EXPECT_EQ(in.pad.presses[b], 0);  // all taken
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PadMappingTest,
    ::testing::Values(
        PadCase{"RestingStickInsideDeadZone",
                false,
                [](PadState& p) {
                  p.axes[kPadLeftX] = -0.2f;
                  p.axes[kPadRightX] = 0.24f;
                },
                {},
                {},
                0,
                false},
        PadCase{"LeftStickWalksLeft",
                false,
                [](PadState& p) { p.axes[kPadLeftX] = -0.6f; },
                {kKeyLeft},
                {kKeyLeft},
                0,
                false},
        PadCase{"DpadWalksRight",
                false,
                [](PadState& p) { Press(p, kPadRight); },
                {kKeyRight},
                {kKeyRight},
                0,
                false},
        PadCase{"RightStickTiltedTurnsFine",
                false,
                [](PadState& p) { p.axes[kPadRightX] = 0.5f; },
                {kKeyB},
                {kKeyB},
                0,
                false},
        PadCase{"RightStickPushedFullyTurnsCoarse",
                false,
                [](PadState& p) { p.axes[kPadRightX] = -1.0f; },
                {kKeyC},
                {kKeyC},
                0,
                false},
        PadCase{"ShouldersTurnFine",
                false,
                [](PadState& p) { Press(p, kPadLeftShoulder); },
                {kKeyV},
                {kKeyV},
                0,
                false},
        PadCase{"TriggersSetThePower",
                false,
                [](PadState& p) {
                  p.axes[kPadRightTrigger] = 0.8f;
                  p.axes[kPadLeftTrigger] = 0.3f;
                },
                {kKeyT},
                {kKeyT},
                0,
                false},
        PadCase{"AFiresInAMatch",
                false,
                [](PadState& p) { Press(p, kPadA); },
                {kKeySpace},
                {kKeySpace},
                0,
                false},
        // Pressed and let go between two frames: the shot is still fired.
        PadCase{"QuickTapOfAStillFires",
                false,
                [](PadState& p) { p.presses[kPadA] = 1; },
                {},
                {kKeySpace},
                0,
                false},
        PadCase{"YFlips",
                false,
                [](PadState& p) { Press(p, kPadY); },
                {kKeyEnter},
                {kKeyEnter},
                0,
                false},
        PadCase{"BLeavesTheMatch",
                false,
                [](PadState& p) { Press(p, kPadB); },
                {kKeyEscape},
                {kKeyEscape},
                0,
                false},
        PadCase{"BackLeavesTheMatch",
                false,
                [](PadState& p) { Press(p, kPadBack); },
                {kKeyEscape},
                {kKeyEscape},
                0,
                false},
        PadCase{"AClicksInTheMenu", true, [](PadState& p) { Press(p, kPadA); }, {}, {}, 1, true},
        PadCase{"YTurnsTheMenu",
                true,
                [](PadState& p) { Press(p, kPadY); },
                {kKeyEnter},
                {kKeyEnter},
                0,
                false},
        // Escape in the menu ends the program: B must not quit by accident.
        PadCase{"BDoesNothingInTheMenu",
                true,
                [](PadState& p) {
                  Press(p, kPadB);
                  Press(p, kPadBack);
                },
                {},
                {},
                0,
                false},
        PadCase{"SticksDoNotWalkInTheMenu",
                true,
                [](PadState& p) {
                  p.axes[kPadLeftX] = 1.0f;
                  p.axes[kPadRightTrigger] = 1.0f;
                },
                {},
                {},
                0,
                false}),
    CaseName());

TEST(PadMapping, StartTypesACharacterToShortenTheIntro) {
  InputState in;
  PadMapping m;
  in.pad.presses[kPadStart] = 2;
  ApplyPad(m, PadView{false, 1.0f, 1024, 768}, in);
  EXPECT_EQ(in.chars.size(), 2u);
}

TEST(PadMapping, AHeldAsTheMenuGivesWayToAMatchIsNoLongerTheButton) {
  InputState in;
  PadMapping m;
  Press(in.pad, kPadA);
  ApplyPad(m, PadView{true, 1.0f, 1024, 768}, in);
  ASSERT_TRUE(in.padMouseDown);
  // Held on into the match: not a second press, and the button is let go (a held
  // button would keep the match's keys waiting).
  in.keyHits.fill(0);
  ApplyPad(m, PadView{false, 1.0f, 1024, 768}, in);
  EXPECT_FALSE(in.padMouseDown);
  EXPECT_EQ(in.keyHits[kKeySpace], 0);
  EXPECT_TRUE(in.padKeyDown[kKeySpace]);
}

TEST(PadMapping, PointerMovesAtASteadySpeedOnWholeUnitsAndStaysInTheWindow) {
  InputState in;
  PadMapping m;
  in.mouseX = 100;
  in.mouseY = 5;
  in.pad.axes[kPadLeftX] = 1.0f;              // full: 6 canvas units a frame
  in.pad.axes[kPadRightY] = -1.0f;            // either stick points
  const PadView view{true, 2.0f, 1024, 768};  // two window units per canvas unit
  EXPECT_TRUE(ApplyPad(m, view, in));
  EXPECT_FLOAT_EQ(in.mouseX, 112.0f);
  EXPECT_FLOAT_EQ(in.mouseY, 0.0f);  // held at the window's edge
  // A small tilt creeps: its fractions add up to whole units over frames.
  in.pad = PadState{};
  in.pad.axes[kPadLeftX] = 0.4f;
  float x = in.mouseX;
  for (int i = 0; i < 10; ++i) ApplyPad(m, view, in);
  EXPECT_FLOAT_EQ(in.mouseX, x + 4.0f);  // 0.04 units a frame, 0.48 window units over ten
  EXPECT_EQ(in.mouseX, static_cast<int>(in.mouseX));
}

// Through the game: the controller picks the two-player plate in the menu, then
// walks, aims and fires in the match and leaves it.
TEST_F(GameTest, ControllerChoosesAPlateThenPlaysAndLeavesTheMatch) {
  ClearResources();
  be().TapKey(1, kKeyEscape);  // the intro cut short
  Startup();
  MainLoopPass();
  float px, py;
  CanvasToPixel(200, 292, px, py);  // the two-player plate
  // The stick from the screen's centre towards the plate, then A.
  int frames = 0;
  while ((std::abs(Layer().input.mouseX - px) > 2 || std::abs(Layer().input.mouseY - py) > 2) &&
         frames < 600) {
    Layer().input.pad.axes[kPadLeftX] =
        std::clamp((px - Layer().input.mouseX) / 20.0f, -1.0f, 1.0f);
    Layer().input.pad.axes[kPadLeftY] =
        std::clamp((py - Layer().input.mouseY) / 20.0f, -1.0f, 1.0f);
    if (std::abs(Layer().input.mouseX - px) <= 4) Layer().input.pad.axes[kPadLeftX] = 0;
    if (std::abs(Layer().input.mouseY - py) <= 4) Layer().input.pad.axes[kPadLeftY] = 0;
    Layer().input.pad.down[kPadRight] = Layer().input.mouseX < px - 2;
    Layer().input.pad.down[kPadLeft] = Layer().input.mouseX > px + 2;
    Layer().input.pad.down[kPadDown] = Layer().input.mouseY < py - 2;
    Layer().input.pad.down[kPadUp] = Layer().input.mouseY > py + 2;
    MainLoopPass();
    ++frames;
  }
  ASSERT_LT(frames, 600) << "the pointer never reached the plate";
  EXPECT_FALSE(be().pointerMoves.empty());  // the system's pointer was moved along
  Layer().input.pad = PadState{};
  // The controller is read at the end of a frame, for the next one.
  Press(Layer().input.pad, kPadA);
  MainLoopPass();
  MainLoopPass();
  ASSERT_EQ(gameOn, 1);
  ASSERT_NE(team[0]->human, 0);
  ASSERT_NE(team[1]->human, 0);
  Layer().input.pad.down[kPadA] = false;
  for (int i = 0; i < 120; ++i) MainLoopPass();  // the men land

  TTeam& onTurn = *team[TTeam::SlotOf(TTeam::turn)];
  const float angle = TTeam::angle, power = TTeam::power;
  Layer().input.pad.axes[kPadRightX] = 1.0f;
  Layer().input.pad.axes[kPadRightTrigger] = 1.0f;
  MainLoopPass();
  Layer().input.pad = PadState{};
  MainLoopPass();
  EXPECT_FLOAT_EQ(TTeam::angle, angle + 3.0f);
  EXPECT_FLOAT_EQ(TTeam::power, std::min(32.0f, power + 0.25f));
  Layer().input.pad = PadState{};
  const int x = onTurn.men[onTurn.nMan]->x;
  // Left, and where a wall stands there, right.
  for (float way : {-1.0f, 1.0f}) {
    Layer().input.pad.axes[kPadLeftX] = way;
    for (int i = 0; i < 12; ++i) MainLoopPass();
    Layer().input.pad = PadState{};
    MainLoopPass();
    if (onTurn.men[onTurn.nMan]->x != x) break;
  }
  EXPECT_NE(onTurn.men[onTurn.nMan]->x, x);

  Press(Layer().input.pad, kPadA);
  MainLoopPass();
  MainLoopPass();
  EXPECT_TRUE(shot);
  Layer().input.pad = PadState{};
  Press(Layer().input.pad, kPadB);
  MainLoopPass();
  MainLoopPass();
  EXPECT_EQ(gameOn, 0);
}

}  // namespace
