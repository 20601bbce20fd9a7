// Start-up and the main loop, driven through the headless platform.
#include <gtest/gtest.h>

#include "app/game.h"
#include "battle/level.h"
#include "battle/match.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/layer/layer_state.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// Tests step the game by hand: StartUp brings it to the menu, InitGame puts a match up where one
// is needed, and each MainLoopPass call runs and presents one frame. Input is scheduled on the
// headless backend by frame number, so it has to be queued before the pass that should see it.
// Results are read back from the game's globals, the draw list of the last frame and the record of
// played sounds.
class MainLoopTest : public GameTest {
 protected:
  // The Escape tap has to be queued before Startup runs, because the intro plays inside that call.
  void StartUp() {
    ClearResources();
    be().TapKey(1, kKeyEscape);  // cut the intro short: these tests are about the loop
    Startup();
  }
  // The kind is tested first, so op.image is followed only for image operations; each match adds 1
  // to the count.
  int FramesWithImage(const char* name) {
    int n = 0;
    for (const DrawOp& op : be().LastFrame())
      n += op.kind == DrawOp::Kind::kImage && op.image->name == name;
    return n;
  }
};

TEST_F(MainLoopTest, StartupLeavesTheGameReadyForItsFirstMenuFrame) {
  StartUp();
  EXPECT_TRUE(be().displayOpened);
  ASSERT_TRUE(timer);
  EXPECT_TRUE(screenRot == 0 || screenRot == 180);
  EXPECT_EQ(screenTarget, screenRot);
  EXPECT_EQ(team[0], nullptr);
  EXPECT_EQ(team[1], nullptr);
  EXPECT_EQ(argb[2], static_cast<int>(0xFF7F7F7F));
  EXPECT_EQ(imgCredits, nullptr);
  EXPECT_EQ(demoCount, 0);
  EXPECT_GE(TTeam::angle, 1.0f);
  EXPECT_LE(TTeam::angle, 360.0f);
  EXPECT_TRUE(TShot::sfxExp && TShot::sfxExp2 && TShot::sfxShoot);
  EXPECT_TRUE(sfxSelect && sfxNoSelect && sfxFlip && sfxMusic);
  ASSERT_TRUE(chnMusic);
  EXPECT_GE(chnMusic->id, 0);
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
}

TEST_F(MainLoopTest, EitherOrientationAtStartOverManyRuns) {
  int upsideDown = 0;
  for (int run = 0; run < 40; ++run) {
    SetUp();
    // The clock counts nanoseconds, so successive runs start 7 ms further on and draw from
    // different seeds.
    be().AdvanceClock(run * 7'000'000LL);  // start-up seeds from the clock
    StartUp();
    upsideDown += screenRot == 180;
  }
  // A fair draw gives about 20 of 40; the wide bounds accept 6 to 34, so chance alone hardly ever
  // fails this.
  EXPECT_GT(upsideDown, 5);
  EXPECT_LT(upsideDown, 35);
}

TEST_F(MainLoopTest, QuitRequestEndsTheLoopAfterTheFrameIsShown) {
  StartUp();
  const int shown = be().Presented();
  // The first pass presents shown + 1 and returns true; the second presents shown + 2, meets the
  // request and returns false.
  be().RequestQuit(shown + 2);  // arrives while the second frame is on the screen
  EXPECT_TRUE(MainLoopPass());
  EXPECT_FALSE(MainLoopPass());
  EXPECT_EQ(be().Presented(), shown + 2);
}

TEST_F(MainLoopTest, LongFrameIsFollowedByOnePassNotACatchUp) {
  StartUp();
  MainLoopPass();
  // demoCount serves as a pass counter here: it grows by one per menu pass, so catching up on the
  // lost 200 ms would add more than one.
  const int before = demoCount;
  be().AdvanceClock(200'000'000);  // a fifth of a second lost in one frame
  MainLoopPass();
  EXPECT_EQ(demoCount, before + 1);
}

TEST_F(MainLoopTest, EscapeInAMatchReturnsToTheMenuInTheSameFrame) {
  StartUp();
  MainLoopPass();
  InitGame(1, 1);
  MainLoopPass();
  ASSERT_EQ(gameOn, 1);
  // Presented() is the number of the frame already reached, so the next pass is the one that polls
  // this key.
  be().TapKey(be().Presented(), kKeyEscape);
  const int noSelects = be().Sounds().CountPlayed("noselect.ogg");
  MainLoopPass();
  EXPECT_EQ(gameOn, 0);
  EXPECT_EQ(be().Sounds().CountPlayed("noselect.ogg"), noSelects + 1);
  EXPECT_EQ(FramesWithImage("menu.png"), 3);  // the menu is drawn in that frame
  EXPECT_EQ(FramesWithImage("back.png"), 0);
  ASSERT_TRUE(level);  // the match stays until the next one replaces it
  EXPECT_TRUE(team[0] && team[1]);
}

TEST_F(MainLoopTest, ClickEndsAttractModeAndLeavesAnEscapeOfTheSameFrameForTheMenu) {
  StartUp();
  MainLoopPass();
  demoMode = 1;
  InitGame(0, 0);
  MainLoopPass();
  const int f = be().Presented();
  be().PressMouse(f);
  be().ReleaseMouse(f + 1);
  be().TapKey(f, kKeyEscape);
  MainLoopPass();
  EXPECT_EQ(gameOn, 0);
  // In the headless platform the program's end arrives as a ProgramExit exception. FAIL returns
  // from the test instead of throwing, so the handler does not swallow it.
  try {
    MainLoopPass();  // the menu sees the pending Escape and ends the program
    FAIL() << "the Escape press was lost";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
}

TEST_F(MainLoopTest, MusicFadesDownDuringAMatchAndNeverRises) {
  StartUp();
  for (int i = 0; i < 110; ++i) MainLoopPass();
  EXPECT_FLOAT_EQ(volMusic, 1.0099994f);
  InitGame(1, 1);
  // Each match frame takes off about 0.01: 87 frames bring 1.01 down to 0.14, where the fade
  // stops. The odd last digits come from repeated single-precision steps.
  for (int i = 0; i < 87; ++i) MainLoopPass();
  EXPECT_FLOAT_EQ(volMusic, 0.14000006f);
  for (int i = 0; i < 30; ++i) MainLoopPass();
  EXPECT_FLOAT_EQ(volMusic, 0.14000006f);
  EXPECT_FLOAT_EQ(be().Sounds().Volume(chnMusic->id), 0.14000006f);
}

TEST_F(MainLoopTest, ShotIsNeitherRunNorDrawnWhenThereIsNone) {
  StartUp();
  InitGame(1, 1);
  ASSERT_EQ(shot, nullptr);
  MainLoopPass();
  // The match fixture has no shot, so a single line operation in the frame would mean one was
  // drawn.
  for (const DrawOp& op : be().LastFrame()) EXPECT_NE(op.kind, DrawOp::Kind::kLine);
}

}  // namespace
