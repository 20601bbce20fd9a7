// The room the window leaves around the field, by the screen's own edges, as the
// game asks for it to place its words outside the field.
#include <gtest/gtest.h>
#include <ostream>

#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

struct MarginCase {
  const char* name;
  int width, height, borderMode;
  float left, top, right, bottom;
};
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

class ScreenMarginsTest : public GameTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(ScreenMarginsTest, EachEdgeOfTheFieldToTheScreensEdgeInCanvasUnits) {
  const MarginCase& c = GetParam();
  borderMode = c.borderMode;
  // The picture's turn moves nothing: the margins are the screen's.
  for (int rot : {0, 180, -90}) {
    screenRot = rot;
    UseDesktop(c.width, c.height);
    const FieldMargins m = ScreenMargins();
    SCOPED_TRACE(rot);
    EXPECT_NEAR(m.left, c.left, 1e-3);
    EXPECT_NEAR(m.top, c.top, 1e-3);
    EXPECT_NEAR(m.right, c.right, 1e-3);
    EXPECT_NEAR(m.bottom, c.bottom, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenMarginsTest,
    ::testing::Values(
        MarginCase{"WideWholeScale", 1920, 1080, 0, 280, 70, 280, 70},
        MarginCase{"WideExactFit", 1920, 1080, 1, 155.5556f, 0, 155.5556f, 0},
        MarginCase{"SquareExactFit", 800, 800, 1, 0, 0, 0, 0},
        MarginCase{"TallExactFit", 600, 1000, 1, 0, 133.3333f, 0, 133.3333f},
        // Whole pixels to the canvas's corner: the odd one is left over on the far side.
        MarginCase{"OddWholeScale", 801, 1201, 0, 0, 100, 0.5f, 100.5f},
        // A window smaller than the field cuts it: no margin, never a negative one.
        MarginCase{"SmallerThanTheField", 300, 300, 0, 0, 0, 0, 0}),
    CaseName());

// A window that changes size shows its new margins from the frame that takes it up.
TEST_F(GameTest, AResizedWindowShowsItsNewMargins) {
  UseDesktop(1024, 768);
  EXPECT_FLOAT_EQ(ScreenMargins().bottom, 184.0f);
  be().Resize(be().Presented(), 800, 1000, 800, 1000);
  PollMouse();
  const FieldMargins m = ScreenMargins();
  EXPECT_FLOAT_EQ(m.left, 0.0f);
  EXPECT_FLOAT_EQ(m.right, 0.0f);
  EXPECT_FLOAT_EQ(m.top, 50.0f);
  EXPECT_FLOAT_EQ(m.bottom, 50.0f);
}

}  // namespace
