// Only what a frame changes is drawn again: the damage of a frame against the one
// on screen, and a whole run of the game painted damage by damage, which must
// look exactly like the same frames painted in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "app/game.h"
#include "battle/match.h"
#include "platform/draw/damage.h"
#include "platform/headless/raster.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

class PartialRedrawTest : public GameTest {
 protected:
  // Shows `first`, then `second`, and gives the damage of the second frame.
  PixelRect DamageBetween(const std::function<void()>& first, const std::function<void()>& second) {
    Frame(first);
    Frame(second);
    return be().LastDamage();
  }
  void Frame(const std::function<void()>& draw) {
    SetClsColor(0, 0, 0);
    Cls();
    SetColor(255, 255, 255);
    SetAlpha(1.0f);
    draw();
    Flip();
  }
  // The screen pixels a canvas rectangle covers in mode 4 at 1024 x 768 (scale 1),
  // with the footprint's one pixel of slack on each side.
  static PixelRect Around(int x, int y, int w, int h) {
    return {312 + x - 1, 184 + y - 1, 312 + x + w + 1, 184 + y + h + 1};
  }
  static PixelRect Union(PixelRect a, const PixelRect& b) {
    a.Include(b);
    return a;
  }
};

TEST_F(PartialRedrawTest, DamageHoldsWhatChangedAndNothingElse) {
  const PixelRect whole = WholeScreen(1024, 768);
  auto scenery = [] {
    DrawRect(0, 0, 50, 50);
    DrawRect(300, 300, 40, 40);
  };
  struct Case {
    const char* what;
    std::function<void()> first, second;
    PixelRect expected;
  };
  const Case cases[] = {
      {"the same frame again", scenery, scenery, {}},
      {"a rectangle moved",
       [&] {
         scenery();
         DrawRect(100, 100, 10, 10);
       },
       [&] {
         scenery();
         DrawRect(120, 100, 10, 10);
       },
       Union(Around(100, 100, 10, 10), Around(120, 100, 10, 10))},
      {"a line added between unchanged ones",
       [] {
         DrawLine(10, 10, 20, 10);
         DrawLine(200, 200, 210, 200);
       },
       [] {
         DrawLine(10, 10, 20, 10);
         DrawLine(100.5f, 60.5f, 100.5f, 70.5f);
         DrawLine(200, 200, 210, 200);
       },
       {312 + 100 - 1, 184 + 60 - 1, 312 + 101 + 1, 184 + 71 + 1}},
      {"two changes with unchanged drawing between them",
       [&] {
         DrawRect(10, 10, 5, 5);
         scenery();
         DrawRect(380, 380, 5, 5);
       },
       [&] {
         DrawRect(10, 10, 6, 5);
         scenery();
         DrawRect(380, 381, 5, 5);
       },
       Union(Around(10, 10, 6, 5), Around(380, 380, 5, 6))},
      {"a colour changed", [] { DrawRect(60, 60, 8, 8); },
       [] {
         SetColor(255, 0, 0);
         DrawRect(60, 60, 8, 8);
       },
       Around(60, 60, 8, 8)},
      {"two overlapping rectangles swapped in order",
       [] {
         DrawRect(60, 60, 8, 8);
         SetColor(9, 9, 9);
         DrawRect(64, 64, 8, 8);
       },
       [] {
         SetColor(9, 9, 9);
         DrawRect(64, 64, 8, 8);
         SetColor(255, 255, 255);
         DrawRect(60, 60, 8, 8);
       },
       // The dark one keeps its place among the drawing that stays; the white one
       // moved over it and is all that is drawn again.
       Around(60, 60, 8, 8)},
      {"a change wholly off the screen",
       [] { DrawRect(-900, 10, 5, 5); },
       [] { DrawRect(-905, 10, 5, 5); },
       {}},
      {"a rectangle leaving the screen's edge",
       [] { DrawRect(-400, 10, 100, 5); },
       [] { DrawRect(-401, 10, 100, 5); },
       {0, 184 + 10 - 1, 312 - 400 + 100 + 1, 184 + 10 + 5 + 1}},
      {"a new clear colour", [] {},
       [] {
         SetClsColor(1, 2, 3);
         Cls();
       },
       whole},
      {"a corner that is not a number", [] { DrawRect(60, 60, 8, 8); },
       [] { DrawRect(60, 60, std::numeric_limits<float>::quiet_NaN(), 8); }, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DamageBetween(c.first, c.second), c.expected);
  }
}

TEST_F(PartialRedrawTest, ANewUploadOfAnImageDamagesWhereItIsDrawn) {
  ImagePtr image = LoadImage(EmbeddedUrl("credits.png"), 0);
  ASSERT_TRUE(image);
  auto draw = [&] { DrawImage(image, 40, 40); };
  Frame(draw);
  Frame(draw);
  EXPECT_TRUE(be().LastDamage().Empty());
  LockImage(image).WritePixel(3, 3, 0xFFFF0000u);
  Frame(draw);
  EXPECT_EQ(be().LastDamage(), Around(40, 40, 284, 125));
}

// A frame is known to equal the one on the screen while it is being drawn, as
// long as each new primitive matches its counterpart there; these frames start
// out that way and then part from it.
TEST_F(PartialRedrawTest, AFrameThatStartsAsTheShownOneIsStillComparedWhole) {
  ImagePtr image = LoadImage(EmbeddedUrl("credits.png"), 0);
  ASSERT_TRUE(image);
  auto scenery = [] {
    DrawRect(0, 0, 50, 50);
    DrawRect(300, 300, 40, 40);
  };
  struct Case {
    const char* what;
    std::function<void()> first, second;
    PixelRect expected;
  };
  const Case cases[] = {
      {"one more primitive at the end", scenery,
       [&] {
         scenery();
         DrawRect(100, 100, 10, 10);
       },
       Around(100, 100, 10, 10)},
      {"the last primitive left out",
       [&] {
         scenery();
         DrawRect(100, 100, 10, 10);
       },
       scenery, Around(100, 100, 10, 10)},
      {"a clear in the middle, then the same frame",
       scenery,
       [&] {
         DrawRect(100, 100, 10, 10);
         Cls();
         scenery();
       },
       {}},
      {"the same frame, then a clear and something else", scenery,
       [&] {
         scenery();
         Cls();
         DrawRect(100, 100, 10, 10);
       },
       Union(Union(Around(0, 0, 50, 50), Around(300, 300, 40, 40)), Around(100, 100, 10, 10))},
      {"an image changed after it was drawn", [&] { DrawImage(image, 40, 40); },
       [&] {
         DrawImage(image, 40, 40);
         LockImage(image).WritePixel(3, 3, 0xFF00FF00u);
       },
       Around(40, 40, 284, 125)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DamageBetween(c.first, c.second), c.expected);
  }
}

TEST_F(PartialRedrawTest, AnExposedWindowIsDrawnWhole) {
  auto draw = [] { DrawRect(60, 60, 8, 8); };
  Frame(draw);
  Layer().input.exposed = true;
  Frame(draw);
  EXPECT_EQ(be().LastDamage(), WholeScreen(1024, 768));
}

// The game itself, menu, help labels, a scheme change and an attract match with
// its flips, shots and explosions, on a small screen: after every frame the
// picture kept up to date damage by damage equals that frame painted afresh.
TEST_F(PartialRedrawTest, AWholeRunPaintedByDamageMatchesFullPaints) {
  UseDesktop(320, 240);
  LoadStartupSounds();
  timer = CreateTimer(60.0);
  be().EnableRaster(true);
  be().TapKey(be().Presented() + 20, '4');
  be().PressKey(be().Presented() + 40, 'H');
  be().ReleaseKey(be().Presented() + 70, 'H');
  int partial = 0, full = 0, compared = 0;
  RasterImage fresh;
  fresh.width = 320;
  fresh.height = 240;
  fresh.rgb.assign(320 * 240, 0);
  for (int frame = 0; frame < 1600; ++frame) {
    if (frame == 120) {
      demoMode = 1;
      InitGame(0, 0);
    }
    const int shownBefore = be().Presented() - be().Skipped();
    MainLoopPass();
    if (be().Presented() - be().Skipped() == shownBefore) continue;  // nothing new shown
    const PixelRect damage = be().LastDamage();
    (damage == WholeScreen(320, 240) ? full : partial) += 1;
    Paint(fresh, be().LastFrame());
    ++compared;
    const auto& kept = be().Screen().rgb;
    const auto differs = std::mismatch(fresh.rgb.begin(), fresh.rgb.end(), kept.begin());
    if (differs.first != fresh.rgb.end()) {
      const auto at = differs.first - fresh.rgb.begin();
      FAIL() << "frame " << frame << ": pixel (" << at % 320 << ", " << at / 320 << ") is "
             << std::hex << *differs.second << " instead of " << *differs.first << std::dec
             << "; damage " << damage.x0 << "," << damage.y0 << " to " << damage.x1 << ","
             << damage.y1;
    }
  }
  EXPECT_GT(compared, 300);
  EXPECT_GT(partial, 100);  // most changes are small
  EXPECT_GT(full, 50);      // the flips change everything
}

}  // namespace
