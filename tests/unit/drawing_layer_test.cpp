// The drawing layer's promises: lines reach their last pixel, locked images are
// uploaded again (once, and only then), pixel windows share their parent's memory,
// a frame identical to the one on screen is not drawn again, and the backend
// hears once that the first frame is up.
#include <gtest/gtest.h>

#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

class DrawingLayerTest : public GameTest {
 protected:
  // Canvas pixel (x, y) on the painted screen, in mode 4 at 1024 x 768 (scale 1).
  uint32_t CanvasPixel(int x, int y) { return be().Screen().At(312 + x, 184 + y); }
};

struct LineCase {
  float x0, y0, x1, y1;
  friend void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")";
  }
};

class LineTest : public DrawingLayerTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, BothEndPixelsAreDrawn) {
  const LineCase& c = GetParam();
  be().EnableRaster(true);
  SetClsColor(0, 0, 0);
  Cls();
  SetColor(255, 255, 255);
  DrawLine(c.x0, c.y0, c.x1, c.y1);
  Flip();
  EXPECT_EQ(CanvasPixel(static_cast<int>(c.x0), static_cast<int>(c.y0)), 0xFFFFFFu);
  EXPECT_EQ(CanvasPixel(static_cast<int>(c.x1), static_cast<int>(c.y1)), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest,
                         ::testing::Values(LineCase{10.5f, 5.5f, 20.5f, 5.5f},
                                           LineCase{100.5f, 300.5f, 105.5f, 298.5f},
                                           LineCase{50.5f, 50.5f, 50.5f, 80.5f},
                                           LineCase{7.5f, 7.5f, 7.5f, 7.5f},
                                           LineCase{30.2f, 40.9f, 12.7f, 33.1f}),
                         PrintedName());

TEST_F(DrawingLayerTest, HorizontalLineCoversExactlyItsPixels) {
  be().EnableRaster(true);
  SetClsColor(0, 0, 0);
  Cls();
  DrawLine(10.5f, 5.5f, 20.5f, 5.5f);
  Flip();
  EXPECT_EQ(CanvasPixel(9, 5), 0u);
  EXPECT_EQ(CanvasPixel(21, 5), 0u);
  EXPECT_EQ(CanvasPixel(15, 4), 0u);
  EXPECT_EQ(CanvasPixel(15, 6), 0u);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(CanvasPixel(x, 5), 0xFFFFFFu) << x;
}

TEST_F(DrawingLayerTest, LockedImageIsUploadedAgainOnceAndOnlyThen) {
  auto img = LoadImage(EmbeddedUrl("back.png"), kImageFlagDynamic);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->uploads, 0);  // nothing is uploaded before the first draw
  DrawImage(img, 0, 0);
  Flip();
  EXPECT_EQ(img->uploads, 1);
  DrawImage(img, 0, 0);
  Flip();
  EXPECT_EQ(img->uploads, 1);
  Pixmap& a = LockImage(img);
  Pixmap& b = LockImage(img);
  EXPECT_EQ(&a, &b);  // the same buffer object every time
  a.WritePixel(3, 3, 0xFF123456u);
  DrawImage(img, 0, 0);
  DrawImage(img, 5, 0);  // two draws in one frame share one upload
  Flip();
  EXPECT_EQ(img->uploads, 2);
  Cls();
  Flip();
  DrawImage(img, 0, 0);
  Flip();
  EXPECT_EQ(img->uploads, 2);
}

TEST_F(DrawingLayerTest, WindowsShareMemoryWithTheirParent) {
  Pixmap parent(64, 64);
  Pixmap window = PixmapWindow(parent, 8, 8, 16, 16);
  Pixmap inner = PixmapWindow(window, 4, 4, 4, 4);
  EXPECT_TRUE(window.SharesMemoryWith(parent));
  ClearPixels(inner, 0xFF00FF00u);
  EXPECT_EQ(ReadPixel(parent, 12, 12), 0xFF00FF00u);
  EXPECT_EQ(ReadPixel(parent, 15, 15), 0xFF00FF00u);
  EXPECT_EQ(ReadPixel(parent, 16, 16), 0u);
  EXPECT_EQ(ReadPixel(parent, 11, 12), 0u);
  EXPECT_EQ(ReadPixel(window, 4, 4), 0xFF00FF00u);
  parent.WritePixel(8, 8, 0x80FF0000u);
  EXPECT_EQ(ReadPixel(window, 0, 0), 0x80FF0000u);  // read back exactly as written
}

TEST_F(DrawingLayerTest, EmptyWindowFillPaintsNothing) {
  Pixmap parent(8, 8);
  Pixmap none = PixmapWindow(parent, 2, 2, 0, 5);
  ClearPixels(none, 0xFFFFFFFFu);
  Pixmap negative = PixmapWindow(parent, 2, 2, -3, 5);
  ClearPixels(negative, 0xFFFFFFFFu);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ReadPixel(parent, x, y), 0u);
}

TEST_F(DrawingLayerTest, UnchangedFrameIsNotDrawnAgain) {
  auto img = LoadImage(EmbeddedUrl("hud.png"));
  auto frame = [&](float x) {
    Cls();
    DrawImage(img, x, 10);
    Flip();
  };
  frame(0);
  frame(0);
  frame(1);
  frame(1);
  EXPECT_EQ(be().Presented(), 4);
  EXPECT_EQ(be().Skipped(), 2);
  Layer().input.exposed = true;  // the window needs drawing in full
  frame(1);
  EXPECT_EQ(be().Skipped(), 2);
}

TEST_F(DrawingLayerTest, BackendHearsOfTheFirstFrameOnceAfterPresentingIt) {
  EXPECT_TRUE(be().FirstFrameCalls().empty());  // opening the display shows no frame
  for (int i = 0; i < 3; ++i) {
    Cls();
    Flip();  // the second and third are unchanged: handed over all the same
  }
  // One call, made when one frame had been presented.
  EXPECT_EQ(be().FirstFrameCalls(), std::vector<int>{1});
}

TEST_F(DrawingLayerTest, StateRecordedWithEachDraw) {
  SetColor(10, 20, 30);
  SetAlpha(0.25f);
  SetRotation(45);
  SetScale(2, 3);
  DrawRect(1, 2, 3, 4);
  const DrawOp& op = Layer().frame.back();
  EXPECT_EQ(op.red, 10);
  EXPECT_EQ(op.blue, 30);
  EXPECT_FLOAT_EQ(op.alpha, 0.25f);
  EXPECT_FLOAT_EQ(op.rotation, 45.0f);
  EXPECT_FLOAT_EQ(op.scaleY, 3.0f);
  EXPECT_FLOAT_EQ(op.originX, -200.0f);
  // Turned 45 degrees clockwise and scaled about the corner: (w, 0) goes down-right.
  EXPECT_NEAR(op.corners[2] - op.corners[0], 6 * 0.70710678f, 1e-3);
  EXPECT_NEAR(op.corners[3] - op.corners[1], 6 * 0.70710678f, 1e-3);
}

TEST_F(DrawingLayerTest, ImageCellsWrapToTheNextRowOfTheStrip) {
  auto hud = LoadAnimImage(EmbeddedUrl("hud.png"), 400, 17, 0, 2);
  ASSERT_TRUE(hud);
  DrawImage(hud, 0, 10, 1);
  const DrawOp& op = Layer().frame.back();
  EXPECT_FLOAT_EQ(op.texels[0], 0.0f);
  EXPECT_FLOAT_EQ(op.texels[1], 17.0f);
  EXPECT_FLOAT_EQ(op.texels[5], 34.0f);
}

}  // namespace
