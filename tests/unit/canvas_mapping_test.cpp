// The canvas mapping onto the screen and the pointer's way back through it.
#include <gtest/gtest.h>

#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// Sets up a screen size, a scaling mode and sometimes a turn of the view, then checks both
// directions of the same mapping. Going out, a shape is drawn and its corners are read from the
// last DrawOp of the frame. Coming back, a pixel is put into the layer's input and PollMouse turns
// it into the globals mX and mY. The canvas is 400 units square.
struct Placement {
  int width, height, borderMode;
  float scale, marginX, marginY;
  float pixelX, pixelY, pixelSize;  // where the canvas square lands
  friend void PrintTo(const Placement& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " borderMode " << c.borderMode;
  }
};

class CanvasMappingTest : public GameTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(CanvasMappingTest, PlacesTheCanvasCentredAtItsScale) {
  const Placement& p = GetParam();
  // Set ahead of UseDesktop, because no later step here asks for the mapping again.
  borderMode = p.borderMode;
  UseDesktop(p.width, p.height);
  const VirtualScreen& vs = Layer().screen;
  // Margins are in canvas units, not pixels: at 1440x900 and scale 2 the square takes 800 pixels,
  // (1440 - 800) / 2 = 320 are left on either side, and 320 / 2 gives marginX 160.
  EXPECT_FLOAT_EQ(vs.scale, p.scale);
  EXPECT_NEAR(vs.marginX, p.marginX, 1e-4);
  EXPECT_NEAR(vs.marginY, p.marginY, 1e-4);

  DrawRect(0, 0, 400, 400);
  const DrawOp& op = Layer().frame.back();
  EXPECT_NEAR(op.corners[0], p.pixelX, 1e-3);
  EXPECT_NEAR(op.corners[1], p.pixelY, 1e-3);
  // Elements 4 and 5 are the corner diagonally opposite 0 and 1, so the two differences are width
  // and height.
  EXPECT_NEAR(op.corners[4] - op.corners[0], p.pixelSize, 1e-3);
  EXPECT_NEAR(op.corners[5] - op.corners[1], p.pixelSize, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasMappingTest,
    ::testing::Values(Placement{1440, 900, 0, 2.0f, 160, 25, 320, 50, 800},
                      Placement{1440, 900, 1, 2.25f, 120, 0, 270, 0, 900},
                      Placement{1024, 768, 0, 1.0f, 312, 184, 312, 184, 400},
                      Placement{1024, 768, 1, 1.92f, 66.6667f, 0, 128, 0, 768},
                      // Smaller than the canvas: mode 4 keeps scale 1 and overhangs.
                      Placement{320, 240, 0, 1.0f, -40, -80, -40, -80, 400}),
    PrintedName());

struct Pose {
  int width, height, borderMode;
  float rotation;
  friend void PrintTo(const Pose& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " borderMode " << c.borderMode << " rotation "
        << c.rotation;
  }
};

class PointerInverseTest : public GameTest, public ::testing::WithParamInterface<Pose> {};

// Whatever the screen, mode and angle, the pointer over a drawn canvas point reads
// that point back.
TEST_P(PointerInverseTest, PointerOverADrawnPointReadsThatPoint) {
  const Pose& p = GetParam();
  borderMode = p.borderMode;
  UseDesktop(p.width, p.height);
  SetScreenRotation(p.rotation);
  // The last point lies left of the canvas: a pointer in the margin has to read as a negative
  // coordinate, not be clamped to the edge.
  const float points[][2] = {{0, 0}, {400, 400}, {200, 200}, {13.5f, 377.25f}, {-30, 250}};
  for (const auto& pt : points) {
    float px, py;
    // At 1440x900, mode 0 and no rotation, (-30, 250) goes to pixel (320 - 60, 50 + 500) = (260,
    // 550), and PollMouse must return it.
    CanvasToPixel(pt[0], pt[1], px, py);
    Layer().input.mouseX = px;
    Layer().input.mouseY = py;
    PollMouse();
    EXPECT_NEAR(mX, pt[0], 2e-3) << "point " << pt[0] << "," << pt[1];
    EXPECT_NEAR(mY, pt[1], 2e-3) << "point " << pt[0] << "," << pt[1];
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PointerInverseTest,
                         ::testing::Values(Pose{1440, 900, 0, 0}, Pose{1440, 900, 0, 180},
                                           Pose{1440, 900, 0, -90}, Pose{1440, 900, 1, -37},
                                           Pose{1440, 900, 1, -180}, Pose{1024, 768, 0, -2},
                                           Pose{1024, 768, 1, 0}, Pose{1024, 768, 1, 180},
                                           Pose{1024, 768, 0, -271}),
                         PrintedName());

TEST_F(GameTest, CanvasCornerUnderPointerUprightAndUpsideDown) {
  UseDesktop(1440, 900);
  Layer().input.mouseX = 320;
  Layer().input.mouseY = 50;
  PollMouse();
  EXPECT_NEAR(mX, 0.0f, 1e-4);
  EXPECT_NEAR(mY, 0.0f, 1e-4);
  // The pointer stays on the same pixel; only a new PollMouse brings mX and mY up to date with the
  // turned view.
  SetScreenRotation(180);
  PollMouse();
  EXPECT_NEAR(mX, 400.0f, 1e-3);
  EXPECT_NEAR(mY, 400.0f, 1e-3);
}

TEST_F(GameTest, ImagesTurnWithThePictureAndDrawingRotationUndoesIt) {
  auto img = LoadImage(EmbeddedUrl("help1.png"));
  ASSERT_TRUE(img);
  SetScreenRotation(180);
  // Turned with the picture: the image's top-left corner lands bottom-right.
  DrawImage(img, 0, 0);
  const DrawOp& turned = Layer().frame.back();
  // Elements 2 and 3 are the image's other top corner, which lies to the left of the first once
  // turned by 180.
  EXPECT_LT(turned.corners[2], turned.corners[0]);
  // Drawing rotation equal to the screen rotation stands the image upright.
  SetRotation(180);
  DrawImage(img, 0, 0);
  const DrawOp& upright = Layer().frame.back();
  EXPECT_GT(upright.corners[2], upright.corners[0]);
  // Equal heights show the top edge is level; the check above would also pass for a slanted image.
  EXPECT_NEAR(upright.corners[3], upright.corners[1], 1e-3);
}

}  // namespace
