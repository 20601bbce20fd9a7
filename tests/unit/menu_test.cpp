// The main menu: its buttons, keys, attract timer, music and fade, and its picture.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/team.h"
#include "frontend/intro.h"
#include "frontend/menu.h"
#include "palette/palette.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// Drives the menu step by step and checks the globals, sounds and draw operations each step leaves
// behind. A test puts input into the mouse globals or the layer's key state, or schedules it on
// the backend be(), then runs MenuFrame for a bare logic step or MainLoopPass for a whole pass.
// Afterwards it reads globals such as gameOn, screenTarget, argb and volMusic, and what be()
// recorded. Tests of the picture call Cls, DrawMenu and Flip themselves before ShownImages. Tests
// that run MainLoopPass create the timer first.
class MenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadStartupSounds();
  }

  // A click in this frame at canvas point (x, y), as PollMouse leaves it.
  static void ClickAt(float x, float y) {
    // These are canvas coordinates written past the polling step, so no screen rotation is undone
    // here; MenuOrientationTest covers that path.
    mHit = 1;
    mX = x;
    mY = y;
  }

  // One menu logic step; true when it ended the program.
  bool MenuFrame() {
    // MenuLogic ends the program by throwing ProgramExit. Catching it here keeps the test process
    // alive and lets the status be checked.
    try {
      MenuLogic();
    } catch (const ProgramExit& e) {
      exitStatus = e.status;
      return true;
    }
    return false;
  }

  // The sounds started so far, without the music.
  std::vector<std::string> Effects() {
    std::vector<std::string> names;
    // The menu starts its music by itself in its first frame, so exact comparisons of click sounds
    // would fail if it were counted.
    for (const SoundEvent& e : be().Sounds().played)
      if (e.sound != "music.ogg") names.push_back(e.sound);
    return names;
  }

  // The images of the frame on the screen.
  std::vector<DrawOp> ShownImages() {
    std::vector<DrawOp> ops;
    // This reads the last presented frame, so drawing that has not been followed by Flip is not
    // seen. The filter drops other operations such as the clear.
    for (const DrawOp& op : be().LastFrame())
      if (op.kind == DrawOp::Kind::kImage) ops.push_back(op);
    return ops;
  }

  static void PressDigits(const std::vector<int>& digits) {
    // Relies on the digit key codes running on from kKey0, so that digit 4 is kKey0 + 4.
    for (int d : digits) Layer().input.Press(kKey0 + d);
  }

  // Stays -1 until a ProgramExit is caught, which tells "never ended" from an exit with status 0.
  int exitStatus = -1;
};

using Strings = std::vector<std::string>;

// --- the buttons ------------------------------------------------------------------

enum class Outcome { kNothing, kFlip, kPersonOnTeam1, kTwoPersons, kPersonOnTeam0, kExit };

struct ButtonCase {
  const char* name;
  float x, y;
  Outcome outcome;
};
// Names the case in failure messages.
std::ostream& operator<<(std::ostream& os, const ButtonCase& c) { return os << c.name; }

class MenuButtonTest : public MenuTest, public ::testing::WithParamInterface<ButtonCase> {};

// A fresh fixture has the view at rest at 0 and no match on, so each outcome shows as a change
// from that state or as its absence.
TEST_P(MenuButtonTest, ClickActsOnlyStrictlyInsideAButton) {
  const ButtonCase& c = GetParam();
  ClickAt(c.x, c.y);
  const bool ended = MenuFrame();

  EXPECT_EQ(ended, c.outcome == Outcome::kExit);
  switch (c.outcome) {
    // A miss is not silent: it plays the refusal sound, which also proves that the click was seen.
    case Outcome::kNothing:
      EXPECT_EQ(Effects(), Strings{"noselect.ogg"});
      EXPECT_EQ(gameOn, 0);
      EXPECT_EQ(screenTarget, 0);
      break;
    case Outcome::kFlip:
      EXPECT_EQ(Effects(), Strings{"flip.ogg"});
      EXPECT_EQ(screenTarget, -180);
      EXPECT_EQ(gameOn, 0);
      break;
    // The three match starts differ only in who is human. For kPersonOnTeam1 the two checks below
    // expect team[0] to be 0 and team[1] nonzero; for kTwoPersons both must be nonzero.
    case Outcome::kPersonOnTeam1:
    case Outcome::kTwoPersons:
    case Outcome::kPersonOnTeam0: {
      EXPECT_EQ(Effects(), Strings{"select.ogg"});
      ASSERT_EQ(gameOn, 1);
      // ASSERT leaves the test here if a team is missing, before the lines below dereference it.
      ASSERT_TRUE(team[0] && team[1]);
      EXPECT_EQ(team[0]->human != 0, c.outcome != Outcome::kPersonOnTeam1);
      EXPECT_EQ(team[1]->human != 0, c.outcome != Outcome::kPersonOnTeam0);
      EXPECT_EQ(demoMode, 0);
      EXPECT_EQ(screenTarget, 0);  // a match start leaves the view alone
      break;
    }
    case Outcome::kExit:
      EXPECT_EQ(exitStatus, 0);
      EXPECT_EQ(Effects(), Strings{"select.ogg"});  // started before the end
      EXPECT_EQ(gameOn, 0);
      break;
  }
}

// Gives the closest float on the far side of an edge: Above(244) is about 244.000015, so a test
// with > passes there and fails at 244 itself. The 1000 is only a direction and must lie beyond
// every value passed in.
float Above(float v) { return std::nextafter(v, 1000.0f); }
float Below(float v) { return std::nextafter(v, -1000.0f); }

// The cases pin open ranges in x: exit 124 to 156, plate 2 166 to 182, plate 3 192 to 208, plate 4
// 218 to 234 and flip 244 to 275. In y the range is 285 to 300, tried on plate 3, and 292 lies
// inside it. Moving a button means moving its edge cases too.
INSTANTIATE_TEST_SUITE_P(
    Edges, MenuButtonTest,
    ::testing::Values(
        ButtonCase{"FlipLeftEdge", 244.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"FlipJustInsideLeft", Above(244.0f), 292.0f, Outcome::kFlip},
        ButtonCase{"FlipJustInsideRight", Below(275.0f), 292.0f, Outcome::kFlip},
        ButtonCase{"FlipRightEdge", 275.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"FlipPlateArrowhead", 242.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"Plate2LeftEdge", 166.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"Plate2JustInsideLeft", Above(166.0f), 292.0f, Outcome::kPersonOnTeam1},
        ButtonCase{"Plate2JustInsideRight", Below(182.0f), 292.0f, Outcome::kPersonOnTeam1},
        ButtonCase{"Plate2RightEdge", 182.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"GapBetweenPlates2And3", 187.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"Plate3LeftEdge", 192.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"Plate3Middle", 200.0f, 292.0f, Outcome::kTwoPersons},
        ButtonCase{"Plate3RightEdge", 208.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"Plate3TopEdge", 200.0f, 285.0f, Outcome::kNothing},
        ButtonCase{"Plate3JustBelowTop", 200.0f, Above(285.0f), Outcome::kTwoPersons},
        ButtonCase{"Plate3JustAboveBottom", 200.0f, Below(300.0f), Outcome::kTwoPersons},
        ButtonCase{"Plate3BottomEdge", 200.0f, 300.0f, Outcome::kNothing},
        ButtonCase{"Plate4LeftEdge", 218.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"Plate4JustInsideLeft", Above(218.0f), 292.0f, Outcome::kPersonOnTeam0},
        ButtonCase{"Plate4JustInsideRight", Below(234.0f), 292.0f, Outcome::kPersonOnTeam0},
        ButtonCase{"Plate4RightEdge", 234.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"ExitLeftEdge", 124.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"ExitJustInsideLeft", Above(124.0f), 292.0f, Outcome::kExit},
        ButtonCase{"ExitJustInsideRight", Below(156.0f), 292.0f, Outcome::kExit},
        ButtonCase{"ExitRightEdge", 156.0f, 292.0f, Outcome::kNothing},
        ButtonCase{"ThePanel", 200.0f, 150.0f, Outcome::kNothing},
        ButtonCase{"OffTheCanvas", -30.0f, 292.0f, Outcome::kNothing}),
    CaseName());

TEST_F(MenuTest, FlipPlateWhileTurningIsRefusedAndLeavesTheTargetAlone) {
  // A rotation that differs from its target means the view is still turning. At rest this same
  // click, with x between 244 and 275, would flip the screen.
  screenRot = -100;
  screenTarget = -180;
  ClickAt(260.0f, 292.0f);
  MenuFrame();
  EXPECT_EQ(Effects(), Strings{"noselect.ogg"});
  EXPECT_EQ(screenTarget, -180);
}

// The pointer is read with the rotation undone, so the plates work upside down too.
class MenuOrientationTest : public MenuTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuOrientationTest, ClickOnPlate3StartsATwoPlayerMatchInThatFrame) {
  timer = CreateTimer(60);
  // Setting both to the same angle keeps the view at rest, so the pass does not start turning it.
  screenRot = screenTarget = GetParam();
  SetScreenRotation(static_cast<float>(screenRot));
  float px, py;
  // The conversion must follow SetScreenRotation, since the pixel that shows canvas point (200,
  // 292) depends on the rotation. The pass has to turn it back into that point to hit plate 3.
  CanvasToPixel(200.0f, 292.0f, px, py);
  be().Click(0, px, py);
  MainLoopPass();
  EXPECT_EQ(gameOn, 1);
  ASSERT_TRUE(team[0] && team[1]);
  EXPECT_NE(team[0]->human, 0);
  EXPECT_NE(team[1]->human, 0);
  EXPECT_EQ(Effects(), Strings{"select.ogg"});
}

INSTANTIATE_TEST_SUITE_P(UprightAndUpsideDown, MenuOrientationTest, ::testing::Values(0, 180),
                         [](const auto& tested) {
                           return tested.param == 0 ? "Upright" : "UpsideDown";
                         });

TEST_F(MenuTest, AMatchStartClearsTheMenuStateAndFadesFromOneStep) {
  // These three are given values a fresh menu would not have, so that the reset can be seen. The
  // image is loaded by hand because nothing draws the menu in this test.
  demoCount = 700;
  credAlpha = 0.6f;
  imgMenu = LoadImage(EmbeddedUrl("menu.png"));
  ClickAt(200.0f, 292.0f);
  MenuFrame();
  ASSERT_EQ(gameOn, 1);
  // Exactly 0, not 701 or 1: the frame that starts the match leaves no count behind.
  EXPECT_EQ(demoCount, 0);
  EXPECT_EQ(imgMenu, nullptr);
  EXPECT_FLOAT_EQ(credAlpha, 0.01f);  // zeroed by the start, then this frame's step
}

// The start flushes the keyboard, so keys of that same frame do nothing.
TEST_F(MenuTest, KeysOfTheFrameThatStartsAMatchAreSwallowed) {
  // Each key would leave its own trace if it got through: Escape an exit, Enter a target of -180,
  // and 4 another scheme.
  Layer().input.Press(kKeyEscape);
  Layer().input.Press(kKeyEnter);
  PressDigits({4});
  ClickAt(200.0f, 292.0f);
  EXPECT_FALSE(MenuFrame());
  EXPECT_EQ(gameOn, 1);
  EXPECT_EQ(screenTarget, 0);
  EXPECT_EQ(argb, StartupScheme());
}

// --- keys ---------------------------------------------------------------------------

TEST_F(MenuTest, EscapeEndsTheProgramSilently) {
  Layer().input.Press(kKeyEscape);
  EXPECT_TRUE(MenuFrame());
  EXPECT_EQ(exitStatus, 0);
  // This looks at all sounds, music included, so Escape must end the step before the menu starts
  // its music.
  EXPECT_TRUE(be().Sounds().played.empty());
}

TEST_F(MenuTest, EnterTurnsTheScreenAtRest) {
  Layer().input.Press(kKeyEnter);
  MenuFrame();
  EXPECT_EQ(screenTarget, -180);
  EXPECT_EQ(Effects(), Strings{"flip.ogg"});
}

TEST_F(MenuTest, EnterDuringATurnIsLostNotKept) {
  screenRot = -100;
  screenTarget = -180;
  Layer().input.Press(kKeyEnter);
  MenuFrame();
  EXPECT_EQ(screenTarget, -180);
  // With rotation and target equal the view is at rest again, so an Enter still waiting would now
  // move the target away from -180.
  screenRot = -180;  // the turn has ended
  MenuFrame();
  EXPECT_EQ(screenTarget, -180);
  // Unlike a click on the flip plate during a turn, a refused Enter makes no sound.
  EXPECT_TRUE(Effects().empty());
}

struct SchemeCase {
  const char* name;
  std::vector<int> digits;
  // The digit whose scheme must remain once all the keys have been handled.
  int installed;
};
// Names the case in failure messages.
std::ostream& operator<<(std::ostream& os, const SchemeCase& c) { return os << c.name; }

class MenuSchemeTest : public MenuTest, public ::testing::WithParamInterface<SchemeCase> {};

// The order of pressing does not matter. With {2, 0, 1} the keys are taken as 1, 2, 0, so the
// scheme of 0 is installed last and stays.
TEST_P(MenuSchemeTest, DigitsHitTogetherLeaveTheLastInTheOrderOneToNineThenZero) {
  PressDigits(GetParam().digits);
  MenuFrame();
  EXPECT_EQ(argb, SchemeForDigit(GetParam().installed));
  // The scheme's entry 2 must also become the clear colour, or the background would keep the
  // colour of the scheme before.
  EXPECT_EQ(Layer().draw.clsRed, red[2]);
  EXPECT_EQ(Layer().draw.clsGreen, green[2]);
  EXPECT_EQ(Layer().draw.clsBlue, blue[2]);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuSchemeTest,
                         ::testing::Values(SchemeCase{"ThreeAndSeven", {3, 7}, 7},
                                           SchemeCase{"SevenAndThree", {7, 3}, 7},
                                           SchemeCase{"NineAndZero", {9, 0}, 0},
                                           SchemeCase{"ZeroAndNine", {0, 9}, 0},
                                           SchemeCase{"ZeroOneTwo", {2, 0, 1}, 0},
                                           SchemeCase{"Four", {4}, 4}),
                         CaseName());

TEST_F(MenuTest, KeyOneGivesTheStartupScheme) {
  // Moves away from the startup scheme first; otherwise key 1 would pass even if it did nothing.
  PressDigits({4});
  MenuFrame();
  PressDigits({1});
  MenuFrame();
  EXPECT_EQ(argb, StartupScheme());
}

// A digit pressed in a match waits for the first menu frame after it.
TEST_F(MenuTest, DigitPressedDuringAMatchIsAppliedOnTheFirstMenuFrame) {
  timer = CreateTimer(60);
  ClickAt(200.0f, 292.0f);
  MenuFrame();
  ASSERT_EQ(gameOn, 1);
  const int start = be().Presented();
  // Input is scheduled by presented frame, counted from start: the digit falls in the 3rd pass and
  // Escape in the 6th, the last one of the loop below.
  be().TapKey(start + 2, kKey0 + 4);
  be().TapKey(start + 5, kKeyEscape);
  for (int n = 0; n < 6; ++n) MainLoopPass();
  ASSERT_EQ(gameOn, 0);              // Escape left the match in the 6th pass,
  EXPECT_EQ(argb, StartupScheme());  // which drew the menu without a menu step
  MainLoopPass();
  EXPECT_EQ(argb, SchemeForDigit(4));
  const DrawOp& clear = be().LastFrame().front();
  ASSERT_EQ(clear.kind, DrawOp::Kind::kClear);
  EXPECT_EQ(clear.red, 255);  // yellow
  EXPECT_EQ(clear.green, 242);
  EXPECT_EQ(clear.blue, 0);
}

// --- attract mode ------------------------------------------------------------------

TEST_F(MenuTest, AttractMatchStartsInThe1801stMenuFrameWhateverTheInput) {
  timer = CreateTimer(60);
  float px, py;
  CanvasToPixel(30.0f, 40.0f, px, py);  // empty space beside the picture
  // Clicks fall on frames 3, 100, 197 and so on up to 1749, 19 in all, with keys and a typed
  // character between them. None of it may reset the count.
  for (int f = 3; f < 1800; f += 97) {
    be().Click(f, px, py);
    be().TapKey(f + 7, kKeyA);
    be().TapKey(f + 11, kKeySpace);
    be().TypeChar(f + 13, 'q');
  }
  for (int n = 1; n <= 1800; ++n) {
    MainLoopPass();
    ASSERT_EQ(gameOn, 0) << "menu frame " << n;
  }
  // At 1800 the menu is still waiting; the match starts in the next pass.
  EXPECT_EQ(demoCount, 1800);
  EXPECT_GT(be().Sounds().CountPlayed("noselect.ogg"), 10);  // the clicks were seen

  MainLoopPass();
  EXPECT_EQ(gameOn, 1);
  EXPECT_EQ(demoMode, 1);
  ASSERT_TRUE(team[0] && team[1]);
  EXPECT_EQ(team[0]->human, 0);
  EXPECT_EQ(team[1]->human, 0);
  EXPECT_EQ(demoCount, 0);

  // Back in the menu, the first frame clears attract mode and counts from the start.
  gameOn = 0;
  MenuFrame();
  EXPECT_EQ(demoMode, 0);
  // The count was 0 after the match start, and this frame has already added itself.
  EXPECT_EQ(demoCount, 1);
}

// --- music and fade -----------------------------------------------------------------

TEST_F(MenuTest, MusicStartsSilentOnItsChannelAndRisesFor101Frames) {
  const int channel = chnMusic->id;
  MenuFrame();
  ASSERT_EQ(be().Sounds().CountPlayed("music.ogg"), 1);
  EXPECT_EQ(be().Sounds().played.back().channel, channel);
  EXPECT_EQ(volMusic, 0.0f);
  EXPECT_EQ(be().Sounds().Volume(channel), 0.0f);

  // The first frame left the volume at 0, and 100 steps of 0.01 add up in float to just under 1.
  // That is why a 101st step is still taken, ending near 1.01, after which the volume holds.
  for (int n = 0; n < 100; ++n) MenuFrame();
  EXPECT_FLOAT_EQ(volMusic, 0.99999934f);
  MenuFrame();
  EXPECT_FLOAT_EQ(volMusic, 1.0099994f);
  EXPECT_EQ(be().Sounds().Volume(channel), volMusic);
  for (int n = 0; n < 5; ++n) MenuFrame();
  EXPECT_FLOAT_EQ(volMusic, 1.0099994f);
  EXPECT_EQ(be().Sounds().CountPlayed("music.ogg"), 1);  // it loops; never restarted
}

TEST_F(MenuTest, MusicFallsDuringAMatchAndRisesAgainInTheMenu) {
  timer = CreateTimer(60);
  // One silent frame and 101 rising ones bring the music to its highest volume.
  for (int n = 0; n < 102; ++n) MenuFrame();
  ASSERT_FLOAT_EQ(volMusic, 1.0099994f);
  ClickAt(200.0f, 292.0f);
  MenuFrame();
  mHit = 0;
  ASSERT_EQ(gameOn, 1);

  // From about 1.01, 86 steps of 0.01 leave the volume a hair above 0.15, so one more step is
  // taken, to 0.14. There it stays, being no longer above 0.15.
  for (int n = 0; n < 86; ++n) MainLoopPass();
  EXPECT_GT(volMusic, 0.15f);
  MainLoopPass();
  EXPECT_FLOAT_EQ(volMusic, 0.14000006f);
  for (int n = 0; n < 10; ++n) MainLoopPass();
  EXPECT_FLOAT_EQ(volMusic, 0.14000006f);
  EXPECT_EQ(be().Sounds().Volume(chnMusic->id), volMusic);

  gameOn = 0;
  MenuFrame();
  EXPECT_FLOAT_EQ(volMusic, 0.15000007f);
  EXPECT_EQ(be().Sounds().Volume(chnMusic->id), volMusic);
}

// After a full intro the menu fades in from just below zero; its first frame draws
// almost nothing and starts the music silent.
TEST_F(MenuTest, FirstMenuFrameAfterAFullIntro) {
  RunIntro();
  demoCount = 0;
  MenuFrame();
  Cls();
  DrawMenu();
  Flip();
  const auto ops = ShownImages();
  ASSERT_EQ(ops.size(), 3u);
  // The intro leaves credAlpha about one step below zero; adding 0.01 gives this tiny float
  // remainder rather than an exact 0.
  for (const DrawOp& op : ops) EXPECT_FLOAT_EQ(op.alpha, 7.4505806e-8f);
  EXPECT_EQ(be().Sounds().CountPlayed("music.ogg"), 1);
  EXPECT_EQ(volMusic, 0.0f);

  // After frame n the alpha is about (n - 1) * 0.01, so the 101st frame should reach 1, but float
  // rounding leaves it just short and the 102nd carries it over.
  for (int n = 2; n <= 101; ++n) MenuFrame();
  EXPECT_LT(credAlpha, 1.0f);
  MenuFrame();  // the 102nd
  EXPECT_GE(credAlpha, 1.0f);
  const float full = credAlpha;
  MenuFrame();
  // An exact comparison is right here, because nothing more is added once the alpha has reached 1.
  EXPECT_EQ(credAlpha, full);
}

// --- the picture --------------------------------------------------------------------

TEST_F(MenuTest, PictureIsThreeTintedLayersPanelFirstThenTheStateIsRestored) {
  PressDigits({4});  // yellow panel, dark navy and red figures
  MenuFrame();
  // An uneven alpha and an odd colour are set so that the values found later can only come from
  // DrawMenu. It leaves white and full alpha, not the caller's 1, 2, 3.
  credAlpha = 0.37f;
  SetColor(1, 2, 3);
  Cls();
  DrawMenu();
  Flip();

  ASSERT_NE(imgMenu, nullptr);
  EXPECT_EQ(imgMenu->name, "menu.png");
  EXPECT_EQ(imgMenu->cellWidth, 184);
  EXPECT_EQ(imgMenu->cellHeight, 230);
  EXPECT_EQ(imgMenu->cellCount, 3);
  // The handle is half the cell, 184 / 2 and 230 / 2, so drawing at (200, 200) centres the picture
  // on that point.
  EXPECT_FLOAT_EQ(imgMenu->handleX, 92.0f);
  EXPECT_FLOAT_EQ(imgMenu->handleY, 115.0f);

  const auto ops = ShownImages();
  ASSERT_EQ(ops.size(), 3u);
  // Each row is a cell number and its red, green and blue, in drawing order. Cell 2, the panel,
  // must come first or it would cover the figures.
  const int expected[3][4] = {{2, 255, 242, 0}, {1, 13, 0, 76}, {0, 237, 28, 36}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ops[k].image, imgMenu);
    EXPECT_EQ(ops[k].frame, expected[k][0]);
    EXPECT_EQ(ops[k].red, expected[k][1]);
    EXPECT_EQ(ops[k].green, expected[k][2]);
    EXPECT_EQ(ops[k].blue, expected[k][3]);
    EXPECT_FLOAT_EQ(ops[k].alpha, 0.37f);
    EXPECT_FLOAT_EQ(ops[k].x, 200.0f);
    EXPECT_FLOAT_EQ(ops[k].y, 200.0f);
    EXPECT_FLOAT_EQ(ops[k].rotation, 0.0f);
  }

  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(GetAlpha(), 1.0f);

  // Kept while the menu runs; loaded afresh once a match start has released it.
  const ImagePtr first = imgMenu;
  DrawMenu();
  EXPECT_EQ(imgMenu, first);
  // The copy in first still holds the old image, so the new one cannot take its address and the
  // inequality below proves a fresh load.
  imgMenu.reset();
  DrawMenu();
  ASSERT_NE(imgMenu, nullptr);
  EXPECT_NE(imgMenu, first);
}

}  // namespace
