// The canvas on a window that changes size or sits on a high-density screen:
// drawn in the drawable's physical pixels at a whole-number scale, with the
// pointer read in the window's own units.
#include <gtest/gtest.h>
#include <ostream>

#include "app/game.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

struct Density {
  const char* name;
  int drawableW, drawableH, windowW, windowH, borderMode;
  float scale, pixelX, pixelY;  // where the canvas's top-left corner lands, in physical pixels
};
// A failing case says which it was.
void PrintTo(const Density& c, std::ostream* os) { *os << c.name; }

class DensityTest : public GameTest, public ::testing::WithParamInterface<Density> {};

TEST_P(DensityTest, CanvasInPhysicalPixelsAndPointerInWindowUnits) {
  const Density& d = GetParam();
  borderMode = d.borderMode;
  UseDesktop(d.windowW, d.windowH);
  be().Resize(be().Presented(), d.drawableW, d.drawableH, d.windowW, d.windowH);
  PollMouse();  // a frame's first look at the input takes up the new size
  EXPECT_FLOAT_EQ(Layer().screen.scale, d.scale);
  DrawRect(0, 0, 400, 400);
  const DrawOp& op = Layer().frame.back();
  EXPECT_NEAR(op.corners[0], d.pixelX, 1e-3);
  EXPECT_NEAR(op.corners[1], d.pixelY, 1e-3);
  EXPECT_NEAR(op.corners[4] - op.corners[0], 400 * d.scale, 1e-3);

  // The pointer over a drawn point, in window units, reads that point back.
  for (float rotation : {0.0f, 180.0f}) {
    SetScreenRotation(rotation);
    const float points[][2] = {{0, 0}, {200, 292}, {399.5f, 13.25f}};
    for (const auto& pt : points) {
      float px, py;
      CanvasToPixel(pt[0], pt[1], px, py);
      Layer().input.mouseX = px * d.windowW / d.drawableW;
      Layer().input.mouseY = py * d.windowH / d.drawableH;
      PollMouse();
      EXPECT_NEAR(mX, pt[0], 2e-3) << "rotation " << rotation;
      EXPECT_NEAR(mY, pt[1], 2e-3) << "rotation " << rotation;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DensityTest,
    ::testing::Values(
        // Output scale 2: 800 x 600 window units, 1600 x 1200 pixels: scale 3, not 1.
        Density{"Scale2WholeScale", 1600, 1200, 800, 600, 0, 3.0f, 198, 0},
        Density{"Scale2ExactFit", 1600, 1200, 800, 600, 1, 3.0f, 200, 0},
        // A browser at device pixel ratio 1.5.
        Density{"Ratio1Point5", 1536, 1152, 1024, 768, 0, 2.0f, 368, 176},
        Density{"SameSize", 1024, 768, 1024, 768, 0, 1.0f, 312, 184}),
    CaseName());

// A size change nobody asked for (a tool, a window manager) re-maps the canvas,
// and the next frame is drawn whole, not only where it changed.
TEST_F(GameTest, ResizeRemapsTheCanvasAndRedrawsTheWholeFrame) {
  auto frame = [] {  // as the main loop draws a still picture
    PollMouse();
    Cls();
    DrawRect(0, 0, 10, 10);
    Flip();
  };
  frame();
  frame();
  ASSERT_TRUE(be().LastDamage().Empty());  // nothing changed: nothing drawn

  be().Resize(be().Presented(), 640, 480, 640, 480);
  frame();
  const VirtualScreen& s = Layer().screen;
  EXPECT_FLOAT_EQ(s.screenW, 640.0f);
  EXPECT_FLOAT_EQ(s.marginX, 120.0f);
  EXPECT_FLOAT_EQ(s.marginY, 40.0f);
  EXPECT_EQ(be().LastDamage().x1, 640);
  EXPECT_EQ(be().LastDamage().y1, 480);
  EXPECT_NEAR(be().LastFrame().back().corners[0], 120.0f, 1e-4);

  Layer().input.mouseX = 320;
  Layer().input.mouseY = 240;
  PollMouse();
  EXPECT_FLOAT_EQ(mX, 200.0f);
  EXPECT_FLOAT_EQ(mY, 200.0f);
}

}  // namespace
