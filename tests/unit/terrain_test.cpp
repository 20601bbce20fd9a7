// The terrain: a fresh field of forty random columns, pixel classes read exactly
// against the palette, the line walk a shot flies along, the squares that
// explosions and deaths paint, and one upload however often it is painted.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "battle/level.h"
#include "tests/unit/battle_fixtures.h"
#include "tests/unit/test_support.h"

using namespace platform;
using namespace battle_fixtures;

namespace {

// Checks the terrain through single pixel classes, where 1 is sky and -1 is ground, and through
// the recorded or rasterised frame. Most tests build a new level and paint it in one class, so
// that whatever is painted or hit afterwards stands out. The line walk tests share a fixture that
// starts from an all-sky field, and the parameterised suites feed it lists of walks with their
// expected pixels. The last tests follow painted squares through Draw and Flip, to the upload
// count and to the screen.
class TerrainTest : public GameTest {};

TEST_F(TerrainTest, FreshTerrainHasFortyFlatColumnsDrawnLeftToRight) {
  SeedRnd(777);
  std::array<int, 40> tops{};
  for (int& t : tops) t = Rand(100, 299);
  // Seeding again replays the sequence, so the level must draw the same forty numbers in the same
  // order. Any other random draw before or between them would shift the columns.
  SeedRnd(777);
  TLevel& l = NewLevel();
  ASSERT_TRUE(l.img);
  EXPECT_EQ(l.altered, 0);
  for (int i = 0; i < 40; ++i) {
    ASSERT_GE(tops[i], 100);
    ASSERT_LE(tops[i], 299);
    for (int x = 10 * i; x < 10 * i + 10; ++x) {
      // The top is the first ground row: with a top of 150 in column 3, pixels 30 to 39 are sky in
      // row 149 and ground in row 150.
      EXPECT_EQ(l.CheckPix(x, tops[i] - 1), 1) << "column " << i << " x " << x;
      EXPECT_EQ(l.CheckPix(x, tops[i]), -1) << "column " << i << " x " << x;
    }
  }
  // Tops lie between 100 and 299, so row 0 is sky and row 399 is ground whatever was drawn.
  for (int x = 0; x < 400; ++x) {
    EXPECT_EQ(l.CheckPix(x, 0), 1) << x;
    EXPECT_EQ(l.CheckPix(x, 399), -1) << x;
  }
}

TEST_F(TerrainTest, PlayfieldIsTheImageSquareInsideItsShadow) {
  TLevel& l = NewLevel();
  ASSERT_TRUE(l.img);
  EXPECT_EQ(l.img->handleX, 56.0f);
  EXPECT_EQ(l.img->handleY, 56.0f);
  EXPECT_EQ(l.img->flags, kImageFlagDynamic);
  // The field is a view into the image's own pixels, so a write to one shows in the other without
  // copying.
  EXPECT_TRUE(l.pix.SharesMemoryWith(l.img->pixels));
  EXPECT_EQ(l.pix.Width(), 400);
  EXPECT_EQ(l.pix.Height(), 400);
  // Painting the field paints the image at the offset of its margin.
  PaintPixel(0, 0, -1);
  PaintPixel(399, 399, -1);
  // Field and image coordinates differ by 56: (0, 0) is image pixel (56, 56), and (399, 399) is
  // (455, 455).
  EXPECT_EQ(l.img->pixels.ReadPixel(56, 56), ClassColour(-1));
  EXPECT_EQ(l.img->pixels.ReadPixel(455, 455), ClassColour(-1));
  // The shadow margin is never overwritten.
  EXPECT_NE(l.img->pixels.ReadPixel(55, 200), ClassColour(1));
  // Column 55 is the last of the left margin, and 456 = 56 + 400 is the first of the right one.
  EXPECT_NE(l.img->pixels.ReadPixel(55, 200), ClassColour(-1));
  EXPECT_NE(l.img->pixels.ReadPixel(456, 200), ClassColour(-1));
}

TEST_F(TerrainTest, CheckPixIsZeroOffTheFieldAndForForeignColours) {
  TLevel& l = NewLevel();
  PaintField(1);
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {-1, 0}, {400, 5}, {5, 400}, {0, -1}, {-100000, 3}, {3, 100000}})
    EXPECT_EQ(l.CheckPix(x, y), 0) << x << ", " << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {399, 0}, {0, 399}, {399, 399}})
    EXPECT_EQ(l.CheckPix(x, y), 1) << x << ", " << y;
  // The comparison is exact on all 32 bits, alpha included.
  l.pix.WritePixel(10, 10, ClassColour(1) & 0x00FFFFFFu);
  // Only the lowest bit differs from the ground colour, and that already makes the pixel foreign.
  l.pix.WritePixel(11, 10, ClassColour(-1) ^ 1u);
  EXPECT_EQ(l.CheckPix(10, 10), 0);
  EXPECT_EQ(l.CheckPix(11, 10), 0);
}

// --- the line walk ------------------------------------------------------------

class TerrainCheckLineTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    NewLevel();
    PaintField(1);
  }
  // The pixels the walk tests: each candidate is made the only stop pixel in turn,
  // and it is tested exactly when the walk stops on it.
  std::set<std::pair<int, int>> TestedPixels(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> tested;
    // Candidates come from the box spanned by the two end points, so a walk straying outside it
    // would go unnoticed. The end points must lie on the field, since leaving it also stops a
    // walk.
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
        PaintPixel(x, y, -1);
        // Values no candidate can have, so a walk that reports a stop without setting the hit
        // fails the comparison below.
        int hx = -77, hy = -77;
        if (level->CheckLine(x0, y0, x1, y1, hx, hy, -1) == 1) {
          EXPECT_EQ(std::make_pair(hx, hy), std::make_pair(x, y));
          tested.insert({hx, hy});
        }
        // Back to sky, so that the next candidate is again the only stop pixel.
        PaintPixel(x, y, 1);
      }
    }
    return tested;
  }
};

struct WalkCase {
  int x0, y0, x1, y1;
  // A set holds no order; the order of the walk is checked by
  // StopsAtTheFirstStopPixelInWalkingOrder.
  std::set<std::pair<int, int>> tested;
  friend void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")";
  }
};

class TerrainWalkTest : public TerrainCheckLineTest,
                        public ::testing::WithParamInterface<WalkCase> {};

TEST_P(TerrainWalkTest, TestsEveryPixelAfterTheStart) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(TestedPixels(c.x0, c.y0, c.x1, c.y1), c.tested);
}

// The walk takes one step per pixel of the longer axis and rounds the other. From (0, 0) to (5, 2)
// y runs 0.4, 0.8, 1.2, 1.6, 2 and gives 0, 1, 1, 2, 2. In the first two cases the exact half goes
// to 0.
INSTANTIATE_TEST_SUITE_P(
    Walks, TerrainWalkTest,
    ::testing::Values(WalkCase{0, 0, 2, 1, {{1, 0}, {2, 1}}},          // shallow
                      WalkCase{0, 0, 1, 2, {{0, 1}, {1, 2}}},          // steep
                      WalkCase{0, 0, 3, 3, {{1, 1}, {2, 2}, {3, 3}}},  // equal: walked along x
                      WalkCase{0, 0, 5, 2, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
                      WalkCase{5, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},  // backwards
                      WalkCase{10, 10, 8, 4, {{10, 9}, {9, 8}, {9, 7}, {9, 6}, {8, 5}, {8, 4}}},
                      WalkCase{7, 7, 7, 7, {}}),  // nothing to walk
    PrintedName());

// Two stop pixels lie on the same row, so the direction decides which is met first: 8 when coming
// from 10, 5 when coming from 0.
TEST_F(TerrainCheckLineTest, StopsAtTheFirstStopPixelInWalkingOrder) {
  PaintPixel(5, 4, -1);
  PaintPixel(8, 4, -1);
  int hx = 0, hy = 0;
  EXPECT_EQ(level->CheckLine(10, 4, 0, 4, hx, hy, -1), 1);
  EXPECT_EQ(hx, 8);
  EXPECT_EQ(hy, 4);
  EXPECT_EQ(level->CheckLine(0, 4, 10, 4, hx, hy, -1), 1);
  EXPECT_EQ(hx, 5);
}

TEST_F(TerrainCheckLineTest, StartPixelIsNeverTested) {
  PaintPixel(5, 5, -1);
  int hx = 1234, hy = 5678;
  EXPECT_EQ(level->CheckLine(5, 5, 5, 5, hx, hy, -1), 0);
  EXPECT_EQ(level->CheckLine(5, 5, 9, 7, hx, hy, -1), 0);
  EXPECT_EQ(hx, 1234);  // left alone when nothing stops the walk
  EXPECT_EQ(hy, 5678);
  // Pixels of the other class never stop it.
  EXPECT_EQ(level->CheckLine(0, 0, 399, 399, hx, hy, 1), 1);
  // The start (0, 0) is itself of the stop class here but is skipped, so the first hit is (1, 1).
  EXPECT_EQ(hx, 1);
  EXPECT_EQ(hy, 1);
}

struct LeaveCase {
  int x0, y0, x1, y1;
  int hitX, hitY;
  friend void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")";
  }
};

class TerrainLeaveFieldTest : public TerrainCheckLineTest,
                              public ::testing::WithParamInterface<LeaveCase> {};

// The field is all sky and the walk looks for ground, so only the edge can stop it. Leaving counts
// as a hit, and the reported pixel is off the field: from (0, 200) to (-5, 201) the first step is
// (-1, 200.2), reported as (-1, 200).
TEST_P(TerrainLeaveFieldTest, StopsOnTheFirstPixelOutside) {
  const LeaveCase& c = GetParam();
  int hx = 0, hy = 0;
  EXPECT_EQ(level->CheckLine(c.x0, c.y0, c.x1, c.y1, hx, hy, -1), 1);
  EXPECT_EQ(hx, c.hitX);
  EXPECT_EQ(hy, c.hitY);
}

INSTANTIATE_TEST_SUITE_P(Edges, TerrainLeaveFieldTest,
                         ::testing::Values(LeaveCase{10, 0, 10, -3, 10, -1},
                                           LeaveCase{0, 200, -5, 201, -1, 200},
                                           LeaveCase{398, 50, 420, 50, 400, 50},
                                           LeaveCase{50, 397, 52, 430, 50, 400},
                                           LeaveCase{399, 399, 400, 400, 400, 400},
                                           // A walk from outside stops at once.
                                           LeaveCase{-5, 10, 0, 10, -4, 10}),
                         PrintedName());

// --- painting squares -----------------------------------------------------------

struct DeformCase {
  int x, y, r, sign;
  int x0, y0, x1, y1;  // the painted pixels, inclusive; x1 < x0 when none
  friend void PrintTo(const DeformCase& c, std::ostream* os) {
    *os << "square at (" << c.x << ", " << c.y << ") radius " << c.r << " sign " << c.sign;
  }
};

class TerrainDeformTest : public TerrainTest, public ::testing::WithParamInterface<DeformCase> {};

TEST_P(TerrainDeformTest, PaintsExactlyTheClippedSquare) {
  const DeformCase& c = GetParam();
  TLevel& l = NewLevel();
  const int paintedClass = c.sign < 0 ? 1 : -1;
  // The field starts in the opposite class, so each pixel that Deform paints shows up as a change.
  PaintField(-paintedClass);
  l.Deform(c.x, c.y, c.r, c.sign);
  EXPECT_EQ(DiffFromRect(ClassColour(paintedClass), c.x0, c.y0, c.x1, c.y1), "");
  EXPECT_EQ(l.altered, 1);  // even when nothing was left to paint
}

// The square covers x - r to x + r - 1, so radius 8 at 200 gives 192 to 207, sixteen pixels. At x
// = -1 with radius 16 it runs from -17 to 14 and is cut to 0 to 14; at x = -16 it ends at -1 and
// nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Squares, TerrainDeformTest,
    ::testing::Values(DeformCase{200, 200, 8, -1, 192, 192, 207, 207},
                      DeformCase{200, 200, 8, 0, 192, 192, 207, 207},  // 0 paints colour 1
                      DeformCase{-1, 200, 16, 1, 0, 184, 14, 215},
                      DeformCase{400, 200, 16, 1, 384, 184, 399, 215},
                      DeformCase{3, 396, 16, -1, 0, 380, 18, 399},
                      DeformCase{200, -10, 16, -1, 184, 0, 215, 5},
                      DeformCase{-16, 200, 16, 1, 0, 0, -1, -1},  // touches nothing
                      DeformCase{416, 200, 16, -1, 0, 0, -1, -1},
                      DeformCase{200, 500, 16, 1, 0, 0, -1, -1}),
    PrintedName());

TEST_F(TerrainTest, ManyPaintsInOneFrameMakeOneUpload) {
  TLevel& l = NewLevel();
  ASSERT_TRUE(l.img);
  // Counts by name, because the backend's list may hold uploads of other images too.
  auto uploadsOfBack = [&] {
    int n = 0;
    for (const std::string& name : be().uploads) n += name == "back.png";
    return n;
  };
  l.Draw();
  Flip();
  EXPECT_EQ(uploadsOfBack(), 1);  // the finished terrain, once
  l.Draw();
  Flip();
  EXPECT_EQ(uploadsOfBack(), 1);
  l.Deform(100, 100, 16, 1);
  l.Deform(200, 100, 8, -1);
  l.Deform(300, 100, 16, 1);
  EXPECT_EQ(l.altered, 1);
  l.Draw();
  // Draw clears the mark that the three Deform calls set, so the next draw without painting
  // uploads nothing.
  EXPECT_EQ(l.altered, 0);
  Flip();
  EXPECT_EQ(uploadsOfBack(), 2);
  EXPECT_EQ(l.img->uploads, 2);
  l.Draw();
  Flip();
  EXPECT_EQ(uploadsOfBack(), 2);
  // Drawn at the canvas origin in the resting state, so it shows its true colours.
  ASSERT_EQ(be().LastFrame().size(), 1u);
  const DrawOp& op = be().LastFrame()[0];
  EXPECT_EQ(op.kind, DrawOp::Kind::kImage);
  EXPECT_EQ(op.image, l.img);
  EXPECT_EQ(op.x, 0.0f);
  EXPECT_EQ(op.y, 0.0f);
  EXPECT_EQ(op.frame, 0);
}

TEST_F(TerrainTest, DrawnFieldShowsThePaintedPixels) {
  TLevel& l = NewLevel();
  PaintField(1);
  l.Deform(100, 50, 8, 1);
  // Rasterising must be on before the frame is drawn, since the test reads real screen pixels.
  be().EnableRaster(true);
  SetClsColor(0, 0, 0);
  Cls();
  l.Draw();
  Flip();
  // Canvas pixel (x, y) sits at drawable (312 + x, 184 + y) at 1024 x 768.
  const uint32_t ground = ClassColour(-1) & 0xFFFFFFu;
  const uint32_t sky = ClassColour(1) & 0xFFFFFFu;
  // The square spans 92 to 107 across and 42 to 57 down. Two opposite corners must be ground and
  // the pixels just beside them sky, so a shift of one pixel sideways fails. The offsets centre
  // the 400 x 400 canvas: (1024 - 400) / 2 = 312 and (768 - 400) / 2 = 184.
  EXPECT_EQ(be().Screen().At(312 + 92, 184 + 42), ground);
  EXPECT_EQ(be().Screen().At(312 + 107, 184 + 57), ground);
  EXPECT_EQ(be().Screen().At(312 + 108, 184 + 57), sky);
  EXPECT_EQ(be().Screen().At(312 + 91, 184 + 42), sky);
}

}  // namespace
