// The colour schemes and what installing one does.
#include <gtest/gtest.h>

#include "palette/palette.h"
#include "platform/layer/layer_state.h"
#include "state/globals.h"
#include "tests/unit/test_support.h"

namespace {

// One row of the scheme table: a digit and the three packed colours its scheme must install, alpha
// in the top byte, then red, green and blue. SchemeTest runs once for each row.
struct SchemeCase {
  int digit;
  uint32_t c0, c1, c2;
  // GoogleTest finds this through the argument's type, so a failing row is reported by its digit
  // instead of as raw bytes.
  friend void PrintTo(const SchemeCase& c, std::ostream* os) { *os << "digit " << c.digit; }
};

class SchemeTest : public GameTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeTest, DigitInstallsItsColoursAndClearColour) {
  const SchemeCase& c = GetParam();
  SwitchColor(SchemeForDigit(c.digit));
  const uint32_t want[3] = {c.c0, c.c1, c.c2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<uint32_t>(argb[i]), want[i]) << "colour " << i;
    // The separate channels must agree with the packed value: digit 2's first colour, 0xFF0054A6,
    // gives red 0, green 84 and blue 166.
    EXPECT_EQ(red[i], static_cast<int>((want[i] >> 16) & 255));
    EXPECT_EQ(green[i], static_cast<int>((want[i] >> 8) & 255));
    EXPECT_EQ(blue[i], static_cast<int>(want[i] & 255));
  }
  const auto& d = platform::Layer().draw;
  // The third colour doubles as the background, so installing a scheme must also update the
  // layer's clear colour.
  EXPECT_EQ(d.clsRed, red[2]);
  EXPECT_EQ(d.clsGreen, green[2]);
  EXPECT_EQ(d.clsBlue, blue[2]);
  EXPECT_NE(argb[0], argb[1]);  // the terrain tells its two colours apart
}

INSTANTIATE_TEST_SUITE_P(AllDigits, SchemeTest,
                         ::testing::Values(SchemeCase{1, 0xFFFFFFFF, 0xFF000000, 0xFF7F7F7F},
                                           SchemeCase{2, 0xFF0054A6, 0xFF000000, 0xFFBFBFBF},
                                           SchemeCase{3, 0xFF005826, 0xFFF49AC1, 0xFF7F7F7F},
                                           SchemeCase{4, 0xFFED1C24, 0xFF0D004C, 0xFFFFF200},
                                           SchemeCase{5, 0xFFFFFFFF, 0xFF9E0B0F, 0xFF1F1F1F},
                                           SchemeCase{6, 0xFFBFBFBF, 0xFF000000, 0xFF0054A6},
                                           SchemeCase{7, 0xFFFFF799, 0xFF000010, 0xFF9E0B0F},
                                           SchemeCase{8, 0xFFF26522, 0xFF0D004C, 0xFF00746B},
                                           SchemeCase{9, 0xFFFFFFFF, 0xFF00A651, 0xFF1F1F1F},
                                           SchemeCase{0, 0xFFEFEFFF, 0xFF7F7F8F, 0xFF000010}),
                         PrintedName());

TEST_F(GameTest, KeyOneIsExactlyTheStartupScheme) {
  // Equality alone would pass if both were wrong alike, so the values installed are pinned below
  // too.
  EXPECT_EQ(SchemeForDigit(1), StartupScheme());
  SwitchColor(StartupScheme());
  // 127 is 0x7F, the red byte of digit 1's third colour, 0xFF7F7F7F.
  EXPECT_EQ(red[2], 127);
  EXPECT_EQ(argb[0], static_cast<int>(0xFFFFFFFF));
}

}  // namespace
