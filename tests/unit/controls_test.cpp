// The player controls: the HUD bar's buttons in their order with strict bounds,
// the grab zone of the aim tip and dragging, walking on odd ticks, the keys in
// their order, the power clamp, firing and turning the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/team_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace team_fixtures;

namespace {

// team[1] (bar at rows 10 to 26) is played by a person; its selected man stands
// at (100, 199) on the split terrain.
class ControlsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadStartupSounds();
    SplitLevel();
    StandingTeam(+1, 0);
    TTeam& t = StandingTeam(-1, 1, 2);
    t.men[2]->x = 100;
    GiveTurn(-1);
    gameOn = 1;
  }
  TTeam& Human() { return *team[1]; }
  TMan& Selected() { return *Human().men[Human().nMan]; }
  // One frame of the controls with the pointer at (x, y).
  void Frame(float x, float y, bool hit, bool held) {
    mX = x;
    mY = y;
    mHit = hit ? 1 : 0;
    mDown = held ? 1 : 0;
    Human().HumanLogic();
    mHit = 0;
  }
  void Click(float x, float y) { Frame(x, y, true, false); }
  int Sounds() const { return static_cast<int>(backend->Sounds().played.size()); }
  int Played(const char* name) { return be().Sounds().CountPlayed(name); }
  static void Hold(std::initializer_list<int> keys, bool down) {
    for (const int k : keys) Layer().input.keyDown[k] = down;
  }
};

enum class Outcome { kNoSelect, kFlip, kExit, kFire, kDrag, kSilent };

const char* Name(Outcome o) {
  switch (o) {
    case Outcome::kNoSelect:
      return "noselect";
    case Outcome::kFlip:
      return "flip";
    case Outcome::kExit:
      return "exit";
    case Outcome::kFire:
      return "fire";
    case Outcome::kDrag:
      return "drag";
    case Outcome::kSilent:
      return "silent";
  }
  return "?";
}

class ClickTest : public ControlsTest {
 protected:
  // Clicks once from a fresh state, the button still down as it normally is in
  // the frame of the click, and tells what the click did.
  Outcome ClickOutcome(float x, float y) {
    gameOn = 1;
    shot = nullptr;
    TTeam::dMode = 0;
    const int target = screenTarget;
    const int before = Sounds();
    const int flips = Played("flip.ogg"), selects = Played("select.ogg"),
              refusals = Played("noselect.ogg");
    Frame(x, y, true, true);
    const int sounds = Sounds() - before;
    if (screenTarget != target) {
      EXPECT_EQ(screenTarget, target - 180);
      EXPECT_EQ(Played("flip.ogg"), flips + 1);
      screenTarget = target;
      return Outcome::kFlip;
    }
    if (gameOn == 0) {
      EXPECT_EQ(Played("select.ogg"), selects + 1);
      return Outcome::kExit;
    }
    if (shot) return Outcome::kFire;
    if (TTeam::dMode == 1) {
      EXPECT_EQ(sounds, 0);
      return Outcome::kDrag;
    }
    if (Played("noselect.ogg") == refusals + 1) return Outcome::kNoSelect;
    EXPECT_EQ(sounds, 0);
    return Outcome::kSilent;
  }
};

struct ClickCase {
  float x, y;
  Outcome outcome;
};

TEST_F(ClickTest, ButtonZonesAreStrictOnEverySide) {
  const ClickCase cases[] = {
      {9.0f, 18, Outcome::kNoSelect},   {9.5f, 18, Outcome::kExit},
      {41.5f, 18, Outcome::kExit},      {42.0f, 18, Outcome::kNoSelect},
      {167.0f, 18, Outcome::kNoSelect}, {167.5f, 18, Outcome::kSilent},
      {180.9f, 18, Outcome::kSilent},   {181.0f, 18, Outcome::kNoSelect},
      {182.0f, 18, Outcome::kNoSelect}, {182.5f, 18, Outcome::kFire},
      {216.9f, 18, Outcome::kFire},     {217.0f, 18, Outcome::kNoSelect},
      {218.0f, 18, Outcome::kNoSelect}, {218.5f, 18, Outcome::kSilent},
      {231.9f, 18, Outcome::kSilent},   {232.0f, 18, Outcome::kNoSelect},
      {358.0f, 18, Outcome::kNoSelect}, {358.5f, 18, Outcome::kFlip},
      {389.9f, 18, Outcome::kFlip},     {390.0f, 18, Outcome::kNoSelect},
      {200, 10.0f, Outcome::kNoSelect}, {200, 10.1f, Outcome::kFire},
      {200, 25.9f, Outcome::kFire},     {200, 26.0f, Outcome::kNoSelect},
      {200, 380, Outcome::kNoSelect},  // the other team's bar does not answer
      {25, 380, Outcome::kNoSelect},
  };
  for (const ClickCase& c : cases) {
    EXPECT_STREQ(Name(ClickOutcome(c.x, c.y)), Name(c.outcome)) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST_F(ClickTest, FlipWhileTheViewTurnsFallsThroughToTheLaterTests) {
  screenRot = -50;
  screenTarget = -180;
  EXPECT_STREQ(Name(ClickOutcome(370, 18)), "noselect");
  EXPECT_EQ(screenTarget, -180);
  // With the aim tip over FLIP the fall-through reaches the grab zone.
  Selected().x = 369;
  Selected().y = 40;  // tip at (370, 18.5)
  EXPECT_STREQ(Name(ClickOutcome(370, 18.5f)), "drag");
}

TEST_F(ClickTest, ButtonsWinOverTheGrabZoneExceptTheWalkButtons) {
  // The selected man at y = 40 puts the turn's starting aim tip at row 18.5, in the bar.
  const ClickCase cases[] = {
      {25, 18.5f, Outcome::kExit},  {200, 18.5f, Outcome::kFire}, {374, 18.5f, Outcome::kFlip},
      {174, 18.5f, Outcome::kDrag}, {225, 18.5f, Outcome::kDrag}, {101, 18.5f, Outcome::kDrag},
  };
  for (const ClickCase& c : cases) {
    Selected().x = static_cast<int>(c.x) - 1;
    Selected().y = 40;
    GiveTurn(-1);
    EXPECT_STREQ(Name(ClickOutcome(c.x, c.y)), Name(c.outcome)) << "tip at " << c.x;
  }
}

TEST_F(ClickTest, GrabZoneIsTheNineByNineSquareAroundTheTipEdgesIncluded) {
  // The aim 0 puts the tip 16 to the right of the launch point (101, 193.5).
  // x from 112.5 to 121.5, y from 189 to 198.
  const ClickCase cases[] = {
      {112.5f, 193, Outcome::kDrag}, {112.4f, 193, Outcome::kNoSelect},
      {121.5f, 193, Outcome::kDrag}, {121.6f, 193, Outcome::kNoSelect},
      {117, 189.0f, Outcome::kDrag}, {117, 188.9f, Outcome::kNoSelect},
      {117, 198.0f, Outcome::kDrag}, {117, 198.1f, Outcome::kNoSelect},
  };
  for (const ClickCase& c : cases) {
    TTeam::angle = 0.0f;  // a drag moves the aim: put it back
    TTeam::power = 16.0f;
    EXPECT_STREQ(Name(ClickOutcome(c.x, c.y)), Name(c.outcome)) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST_F(ControlsTest, ExitAndFireActOnTheClick) {
  Click(20, 18);
  EXPECT_EQ(gameOn, 0);
  gameOn = 1;
  TTeam::angle = 0.0f;
  Click(200, 18);
  ASSERT_NE(shot, nullptr);
  // From the launch point, half a pixel into the man's first row off the ground.
  EXPECT_EQ(shot->tail[0]->x, 101.0f);
  EXPECT_EQ(shot->tail[0]->y, 193.5f);
  EXPECT_EQ(shot->xVel, 16.0f);
  EXPECT_EQ(shot->team, -1);
  EXPECT_EQ(TTeam::power, 16.0f);
  EXPECT_EQ(Human().nMan, 2);
}

TEST_F(ControlsTest, DragPutsTheTipUnderThePointerUpToFullPower) {
  TTeam::angle = 0.0f;
  Frame(117, 193, true, true);  // click on the tip and hold: the drag starts at once
  EXPECT_EQ(TTeam::dMode, 1);
  EXPECT_FLOAT_EQ(TTeam::angle, static_cast<float>(ATan2(-0.5, 16)));
  EXPECT_FLOAT_EQ(TTeam::power, std::sqrt(16.0f * 16.0f + 0.25f));

  struct Case {
    float x, y, angle, power;
  };
  const Case cases[] = {
      {101 + 6, 193.5f + 8, 53.130102f, 10.0f},      // under the pointer
      {101 - 30, 193.5f - 40, -126.869898f, 32.0f},  // 50 away: capped at 32
      {101, 193.5f + 32, 90.0f, 32.0f},
  };
  for (const Case& c : cases) {
    Frame(c.x, c.y, false, true);
    EXPECT_NEAR(TTeam::angle, c.angle, 1e-4);
    EXPECT_FLOAT_EQ(TTeam::power, c.power);
    EXPECT_GE(TTeam::power, 0.0f);
    EXPECT_LE(TTeam::power, 32.0f);
  }
  // The button up ends the drag; moving the pointer then changes nothing.
  Frame(200, 300, false, false);
  EXPECT_EQ(TTeam::dMode, 0);
  Frame(150, 150, false, true);
  EXPECT_FLOAT_EQ(TTeam::angle, 90.0f);
  EXPECT_EQ(TTeam::dMode, 0);
}

class WalkTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    timer = CreateTimer(60.0);
  }
  // Runs frames on ticks 0, 1, 2, ... and returns how the man's x changed in each.
  std::vector<int> Steps(int frames, float x, float y, bool held) {
    std::vector<int> steps;
    for (int f = 0; f < frames; ++f) {
      EXPECT_EQ(TimerTicks(timer), f);
      const int before = Selected().x;
      Frame(x, y, false, held);
      steps.push_back(Selected().x - before);
      be().AdvanceClock(16666667);  // one tick of the 60 Hz timer
    }
    return steps;
  }
};

TEST_F(WalkTest, HeldButtonOrArrowWalksOneStepOnOddTicksOnly) {
  struct Case {
    const char* how;
    float x, y;
    bool held;
    int key;
    int dir;
  };
  const Case cases[] = {
      {"walk-left button", 174, 18, true, 0, -1},
      {"walk-right button", 225, 18, true, 0, +1},
      {"Left arrow", 300, 300, false, kKeyLeft, -1},
      {"Right arrow", 300, 300, false, kKeyRight, +1},
      {"pointer off the buttons", 300, 18, true, 0, 0},
      {"other team's bar", 174, 380, true, 0, 0},
      {"arrow while the button is held", 300, 300, true, kKeyLeft, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    timer = CreateTimer(60.0);
    if (c.key) Hold({c.key}, true);
    const std::vector<int> steps = Steps(8, c.x, c.y, c.held);
    if (c.key) Hold({c.key}, false);
    const std::vector<int> expected = {0, c.dir, 0, c.dir, 0, c.dir, 0, c.dir};
    EXPECT_EQ(steps, expected);
  }
  EXPECT_EQ(Sounds(), 0);
}

TEST_F(WalkTest, DragTakesPrecedenceOverWalking) {
  Selected().y = 40;  // aim tip in the bar over walk-left at (174, 18.5)
  Selected().x = 173;
  be().AdvanceClock(16666667);  // an odd tick
  Frame(174, 18.5f, true, true);
  EXPECT_EQ(TTeam::dMode, 1);
  EXPECT_EQ(Selected().x, 173);
}

class KeysTest : public ControlsTest {
 protected:
  void KeyFrame(std::initializer_list<int> keys) {
    Hold(keys, true);
    Frame(300, 300, false, false);
    Hold(keys, false);
  }
};

TEST_F(KeysTest, HeldKeysApplyInTableOrderThenThePowerIsClamped) {
  struct Case {
    std::initializer_list<int> keys;
    float angle, power;
  };
  const Case cases[] = {
      {{kKeyLeftShift}, 13.0f, 32.0f},
      {{kKeyT}, 10.0f, 16.25f},
      {{kKeyG}, 10.0f, 15.75f},
      {{kKeyV}, 9.5f, 16.0f},
      {{kKeyB}, 10.5f, 16.0f},
      {{kKeyC}, 7.0f, 16.0f},
      {{kKeyN}, 13.0f, 16.0f},
      {{kKeyLeftShift, kKeyG}, 13.0f, 31.75f},  // Shift first, then G takes a quarter off
      {{kKeyLeftShift, kKeyT}, 13.0f, 32.0f},   // 32.25, clamped
      {{kKeyT, kKeyG}, 10.0f, 16.0f},
      {{kKeyV, kKeyB, kKeyC, kKeyN}, 10.0f, 16.0f},
      {{kKeyRightShift}, 10.0f, 16.0f},  // only the left one
  };
  for (const Case& c : cases) {
    TTeam::angle = 10.0f;
    TTeam::power = 16.0f;
    KeyFrame(c.keys);
    EXPECT_EQ(TTeam::angle, c.angle);
    EXPECT_EQ(TTeam::power, c.power);
  }
}

TEST_F(KeysTest, PowerStaysWithinZeroTo32AfterEveryKeyboardStep) {
  const int keys[] = {kKeyLeftShift, kKeyT, kKeyG};
  TTeam::power = 0.0f;
  KeyFrame({kKeyG});
  EXPECT_EQ(TTeam::power, 0.0f);
  for (int f = 0; f < 3000; ++f) {
    for (const int k : keys) Layer().input.keyDown[k] = Rand(0, 3) == 0;
    if (Rand(0, 40) == 0) TTeam::power = Rand(0, 1) ? 31.9f : 0.1f;
    Frame(300, 300, false, false);
    ASSERT_GE(TTeam::power, 0.0f) << "frame " << f;
    ASSERT_LE(TTeam::power, 32.0f) << "frame " << f;
  }
}

TEST_F(KeysTest, SpaceFiresWithThePowerBeforeTheClamp) {
  TTeam::angle = 0.0f;
  TTeam::power = 32.0f;
  Layer().input.Press(kKeySpace);
  KeyFrame({kKeyT});
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->xVel, 32.25f);
  EXPECT_EQ(shot->tail[0]->x, 101.0f);
  EXPECT_EQ(shot->tail[0]->y, 193.5f);
  EXPECT_EQ(TTeam::power, 32.0f);
  EXPECT_EQ(Played("shoot.ogg"), 1);
}

TEST_F(KeysTest, KeysWaitWhileTheButtonIsHeld) {
  Layer().input.Press(kKeySpace);
  Layer().input.Release(kKeySpace);
  Hold({kKeyT}, true);
  Frame(300, 300, false, true);
  EXPECT_EQ(shot, nullptr);
  EXPECT_EQ(TTeam::power, 16.0f);
  Frame(300, 300, false, false);  // the press made meanwhile still fires
  EXPECT_NE(shot, nullptr);
}

TEST_F(KeysTest, EnterTurnsTheViewOnlyWhenItIsAtRest) {
  Layer().input.Press(kKeyEnter);
  KeyFrame({});
  EXPECT_EQ(screenTarget, -180);
  EXPECT_EQ(Played("flip.ogg"), 1);

  screenRot = -100;  // turning: the hit is taken and lost
  Layer().input.Release(kKeyEnter);
  Layer().input.Press(kKeyEnter);
  KeyFrame({});
  EXPECT_EQ(screenTarget, -180);
  EXPECT_EQ(KeyHit(kKeyEnter), 0);
  EXPECT_EQ(Played("flip.ogg"), 1);
}

}  // namespace

namespace {

// A click on FIRE pressed and released within one frame leaves the keyboard step
// to run in that frame; a Space already pending must not launch a second shot
// over the first.
TEST_F(ControlsTest, QuickClickOnFireAndPendingSpaceLaunchOneShot) {
  Layer().input.Press(kKeySpace);
  Click(200, 18);
  ASSERT_NE(shot, nullptr);
  const TShot* first = shot.get();
  EXPECT_EQ(Played("shoot.ogg"), 1);
  EXPECT_EQ(shot.get(), first);
}

}  // namespace
