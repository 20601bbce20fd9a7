// The half-turn animation, its request protocol, and the scaling-mode keys.
#include <gtest/gtest.h>

#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// Steps the screen's half-turn one DoScreen call at a time, comparing screenRot, the current
// angle, with screenTarget, the angle it heads for. Frame calls StartFlip only when ScreenAtRest
// agrees, so a refused request changes nothing, and DoScreen then moves the angle in the same
// frame. The scaling keys are handled by DoScreen as well.
class FlipTest : public GameTest {
 protected:
  // One frame: the logic step may request a flip, then DoScreen runs.
  bool Frame(bool request) {
    bool accepted = false;
    if (request && ScreenAtRest()) {
      StartFlip();
      accepted = true;
    }
    DoScreen();
    return accepted;
  }
};

TEST_F(FlipTest, FirstFlipRunsNinetyFramesClockwiseToUpsideDown) {
  ASSERT_TRUE(Frame(true));  // frame N
  EXPECT_EQ(screenRot, -2);
  EXPECT_EQ(screenTarget, -180);
  // Two degrees a frame: k = 1 gives -4 and k = 88 gives -178, one step short.
  for (int k = 1; k <= 88; ++k) {
    EXPECT_FALSE(Frame(true)) << "frame N+" << k;
    EXPECT_EQ(screenRot, -2 * (k + 1));
  }
  // The request is tested before DoScreen moves the angle, so it still meets -178 and is refused.
  EXPECT_FALSE(Frame(true));  // N + 89
  EXPECT_EQ(screenRot, -180);
  EXPECT_EQ(screenTarget, -180);
  EXPECT_FLOAT_EQ(Layer().screen.rotation, -180.0f);
  EXPECT_TRUE(Frame(true));  // N + 90 accepts again
}

TEST_F(FlipTest, SecondFlipWrapsFromMinus360ToZeroInvisibly) {
  screenRot = screenTarget = -180;
  ASSERT_TRUE(Frame(true));  // M
  EXPECT_EQ(screenRot, -182);
  for (int k = 1; k <= 88; ++k) EXPECT_FALSE(Frame(true));
  EXPECT_FALSE(Frame(true));  // M + 89
  EXPECT_EQ(screenRot, -360);
  // The target already reads 0 while the angle is -360, the same picture; one more DoScreen brings
  // the angle to 0 too.
  EXPECT_EQ(screenTarget, 0);
  EXPECT_FALSE(Frame(true));  // M + 90: refused, then the jump
  EXPECT_EQ(screenRot, 0);
  EXPECT_EQ(screenTarget, 0);
  EXPECT_TRUE(Frame(true));  // M + 91
}

TEST_F(FlipTest, FlipFromStartAt180RunsDownToZero) {
  screenRot = screenTarget = 180;
  ASSERT_TRUE(Frame(true));
  EXPECT_EQ(screenRot, 178);
  for (int k = 1; k <= 89; ++k) Frame(false);
  EXPECT_EQ(screenRot, 0);
  EXPECT_EQ(screenTarget, 0);
}

TEST_F(FlipTest, EveryAcceptedFlipPlaysTheFlipSound) {
  LoadStartupSounds();
  Frame(true);
  // This request falls in the middle of the flip and is refused, so one sound is counted.
  Frame(true);
  EXPECT_EQ(be().Sounds().CountPlayed("flip.ogg"), 1);
}

TEST_F(FlipTest, F10AndFInOneFrameToggleTwiceOverTwoFrames) {
  Layer().input.Press(kKeyF10);
  Layer().input.Press(kKeyF);
  DoScreen();
  EXPECT_EQ(borderMode, 1);
  EXPECT_FLOAT_EQ(Layer().screen.scale, 1.92f);
  // The second key press waits for this call; the third call finds none left.
  DoScreen();
  EXPECT_EQ(borderMode, 0);
  EXPECT_FLOAT_EQ(Layer().screen.scale, 1.0f);
  DoScreen();
  EXPECT_EQ(borderMode, 0);
}

TEST_F(FlipTest, TogglingTheModeMidFlipLeavesTheAnimationAlone) {
  Frame(true);
  for (int k = 0; k < 10; ++k) Frame(false);
  const int rot = screenRot;
  Layer().input.Press(kKeyF);
  Frame(false);
  EXPECT_EQ(screenRot, rot - 2);
  EXPECT_EQ(borderMode, 1);
}

}  // namespace
