// The credits intro: its length, its fades, and what cuts it short.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "frontend/intro.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

class IntroTest : public GameTest {
 protected:
  // Remembers credAlpha as drawn in each frame. The script runs at the first input
  // query after n frames were shown, and nothing touches credAlpha in between.
  void RecordAlphas(int frames) {
    for (int n = 1; n <= frames; ++n)
      be().At(n, [this, n](InputState&) { alphaAfter[n] = credAlpha; });
  }

  // The credits image of the frame on the screen, or null.
  const DrawOp* CreditsOp() const {
    for (const DrawOp& op : backend->LastFrame())
      if (op.kind == DrawOp::Kind::kImage && op.image->name == "credits.png") return &op;
    return nullptr;
  }

  std::map<int, float> alphaAfter;
};

TEST_F(IntroTest, WithoutInputFadesInHoldsAndFadesOutIn282Frames) {
  RecordAlphas(300);
  RunIntro();

  EXPECT_EQ(be().Presented(), 282);
  EXPECT_EQ(demoCount, 282);
  EXPECT_EQ(fade, -1);
  EXPECT_EQ(credAlpha, -0.00999992527f);  // -0.0099999, stepped in single precision

  EXPECT_FLOAT_EQ(alphaAfter[100], 0.99999934f);  // still below 1, so one more step
  EXPECT_FLOAT_EQ(alphaAfter[101], 1.0099994f);
  EXPECT_EQ(alphaAfter[180], alphaAfter[101]);   // held, not stepped past 1
  EXPECT_FLOAT_EQ(alphaAfter[181], 0.9999994f);  // frame 181 already fades out
  EXPECT_GE(alphaAfter[281], 0.0f);
}

TEST_F(IntroTest, DrawsTheCentredCreditsImageUprightOnTheGrey) {
  SetClsColor(127, 127, 127);
  RunIntro();

  ASSERT_NE(imgCredits, nullptr);
  EXPECT_FLOAT_EQ(imgCredits->handleX, 142.0f);
  EXPECT_FLOAT_EQ(imgCredits->handleY, 62.5f);
  const DrawOp* op = CreditsOp();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->frame, 0);
  EXPECT_FLOAT_EQ(op->x, 200.0f);
  EXPECT_FLOAT_EQ(op->y, 200.0f);
  EXPECT_EQ(op->red, 255);
  EXPECT_EQ(op->green, 255);
  EXPECT_EQ(op->blue, 255);
  EXPECT_FLOAT_EQ(op->rotation, 0.0f);
  EXPECT_FLOAT_EQ(op->screenRotation, 0.0f);
  EXPECT_EQ(op->alpha, credAlpha);  // the last frame is drawn, with nothing visible
  const DrawOp& clear = be().LastFrame().front();
  EXPECT_EQ(clear.kind, DrawOp::Kind::kClear);
  EXPECT_EQ(clear.red, 127);
}

// A typed character and a click both start the fade-out at once from where the
// fade-in was; the image is never cut.
class IntroShortenedTest : public IntroTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IntroShortenedTest, InputReadInFrame51FadesOutFromThere) {
  const bool click = GetParam();
  if (click) {
    be().Click(50, 10, 10);
  } else {
    be().TypeChar(50, 'a');
  }
  RecordAlphas(300);
  RunIntro();

  EXPECT_FLOAT_EQ(alphaAfter[50], 0.4999998f);
  EXPECT_FLOAT_EQ(alphaAfter[51], 0.4899998f);
  const int last = be().Presented();
  EXPECT_EQ(last, 100);
  for (int n = 52; n < last; ++n) {
    EXPECT_EQ(alphaAfter[n], alphaAfter[n - 1] - 0.01f) << "frame " << n;
  }
  EXPECT_GE(alphaAfter[last - 1], 0.0f);
  EXPECT_EQ(credAlpha, alphaAfter[last - 1] - 0.01f);
  EXPECT_LT(credAlpha, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(CharOrClick, IntroShortenedTest, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? "Click" : "TypedChar"; });

TEST_F(IntroTest, TheMouseIsNotAskedInAFrameThatTookACharacter) {
  be().TypeChar(10, 'a');
  be().Click(10, 10, 10);
  int hitsAfterFrame11 = -1;
  be().At(11, [&](InputState& in) { hitsAfterFrame11 = in.mouseHits; });
  RunIntro();
  EXPECT_EQ(hitsAfterFrame11, 1);         // frame 11 took the character and left the click
  EXPECT_EQ(Layer().input.mouseHits, 0);  // a later frame took it
}

// Escape and the quit request end the loop right after the frame in which they
// arrive has been shown; the menu takes over at that frame's opacity.
struct CutCase {
  const char* name;
  bool quit;      // a quit request rather than Escape
  int frame;      // presented frames before it arrives
  int presented;  // length of the intro
};
// Names the case in failure messages.
std::ostream& operator<<(std::ostream& os, const CutCase& c) { return os << c.name; }

class IntroCutTest : public IntroTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(IntroCutTest, EndsTheLoopAfterThatFrameIsShown) {
  const CutCase& c = GetParam();
  if (c.quit) {
    be().RequestQuit(c.frame);
  } else {
    be().TapKey(c.frame, kKeyEscape);
  }
  RecordAlphas(300);
  RunIntro();

  EXPECT_EQ(be().Presented(), c.presented);
  EXPECT_EQ(credAlpha, alphaAfter[c.presented]);
  EXPECT_GE(credAlpha, 0.0f);
  const DrawOp* op = CreditsOp();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->alpha, credAlpha);  // that frame was still drawn
  // Either is consumed by the intro: a quit request here does not end the program.
  EXPECT_FALSE(AppTerminate());
  EXPECT_EQ(KeyHit(kKeyEscape), 0);
}

INSTANTIATE_TEST_SUITE_P(EscapeOrQuit, IntroCutTest,
                         ::testing::Values(CutCase{"EscapeBeforeTheFirstFrame", false, 0, 1},
                                           CutCase{"EscapeWhileFadingIn", false, 30, 30},
                                           CutCase{"EscapeAtFullOpacity", false, 150, 150},
                                           CutCase{"EscapeWhileFadingOut", false, 230, 230},
                                           CutCase{"EscapeInTheLastVisibleFrame", false, 281, 281},
                                           CutCase{"QuitBeforeTheFirstFrame", true, 0, 1},
                                           CutCase{"QuitWhileFadingIn", true, 64, 64},
                                           CutCase{"QuitWhileFadingOut", true, 200, 200}),
                         CaseName());

// In the frame that fades below zero neither Escape nor the quit request is asked,
// so what arrived in that frame is left for the menu and the main loop.
TEST_F(IntroTest, OnceFadedOutEscapeAndQuitAreLeftPending) {
  fade = -1;
  credAlpha = 0.005f;  // one step from the end
  Layer().input.Press(kKeyEscape);
  Layer().input.quitRequested = true;
  RunIntro();
  EXPECT_EQ(be().Presented(), 1);
  EXPECT_EQ(KeyHit(kKeyEscape), 1);
  EXPECT_TRUE(AppTerminate());
}

}  // namespace
