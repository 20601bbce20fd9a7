// Network play's words on the screen: the status line in the game's lettering,
// where the window leaves room for it or over the menu's lower margin, upright for
// the local player, gone once a match starts, and nothing at all without a status.
#include <gtest/gtest.h>
#include <ostream>

#include <string>
#include <vector>

#include "app/game.h"
#include "battle/match.h"
#include "frontend/lettering.h"
#include "frontend/menu.h"
#include "frontend/net_status_line.h"
#include "net/net_status.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/support/headless_game.h"
#include "tests/unit/test_support.h"

using namespace platform;
using Where = StatusPlacement::Where;

namespace {

constexpr const char* kLeft = "the other player has left";

class NetStatusLineTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadStartupSounds();
  }
  // The lettering of one frame that draws only the status line.
  std::vector<DrawOp> DrawStatus() {
    Cls();
    DrawNetStatus();
    Flip();
    return LetterOps();
  }
  std::vector<DrawOp> LetterOps() {
    std::vector<DrawOp> ops;
    for (const DrawOp& op : be().LastFrame())
      if (op.kind == DrawOp::Kind::kImage && op.image->name == "lettering.png") ops.push_back(op);
    return ops;
  }
};

TEST_F(NetStatusLineTest, EachLetterIsItsCellOnePitchAfterTheLastBelowTheField) {
  // 1024 x 768 at scale 1: 184 units below the field.
  SetNetStatus(NetStatusKind::kEnded, kLeft);
  const std::vector<DrawOp> ops = DrawStatus();
  const std::string text = kLeft;
  const float x0 = static_cast<float>((400 - LettersWidth(text)) / 2);
  size_t k = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;  // an empty cell is not drawn
    ASSERT_LT(k, ops.size());
    SCOPED_TRACE(i);
    EXPECT_EQ(ops[k].frame, text[i] - ' ');
    EXPECT_EQ(ops[k].x, x0 + static_cast<float>(7 * i));
    EXPECT_EQ(ops[k].y, 406.0f);
    // White on the start-up scheme's grey, at the screen pixel of that canvas point.
    EXPECT_EQ(ops[k].red + ops[k].green + ops[k].blue, 3 * 255);
    EXPECT_NEAR(ops[k].corners[0], 312.0f + x0 + static_cast<float>(7 * i), 1e-3);
    EXPECT_NEAR(ops[k].corners[1], 184.0f + 406.0f, 1e-3);
    ++k;
  }
  EXPECT_EQ(k, ops.size());
  // The drawing state is at rest again.
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
  EXPECT_EQ(GetRotation(), 0.0f);
}

TEST_F(NetStatusLineTest, NothingIsDrawnWithoutAStatus) {
  EXPECT_TRUE(DrawStatus().empty());
  SetNetStatus(NetStatusKind::kEnded, kLeft);
  EXPECT_FALSE(DrawStatus().empty());
  ClearNetStatus();
  EXPECT_TRUE(DrawStatus().empty());
  EXPECT_EQ(PlaceNetStatus().where, Where::kNowhere);
}

TEST_F(NetStatusLineTest, SmallLettersShowAsCapitalsAndStrangersAsQuestionMarks) {
  EXPECT_EQ(LetterCell(' '), 0);
  EXPECT_EQ(LetterCell('~'), 94);
  EXPECT_EQ(LetterCell('A'), 'A' - ' ');
  EXPECT_EQ(LetterCell('\n'), '?' - ' ');
  EXPECT_EQ(LetterCell(static_cast<char>(0xE9)), '?' - ' ');
  // The strip's small letters are its capitals, cell for cell.
  const ImagePtr strip = LoadImage(EmbeddedUrl("lettering.png"));
  ASSERT_TRUE(strip);
  for (char c = 'a'; c <= 'z'; ++c)
    for (int y = 0; y < kLetterHeight; ++y)
      for (int x = 0; x < kLetterWidth; ++x)
        ASSERT_EQ(strip->pixels.ReadPixel(LetterCell(c) * kLetterWidth + x, y),
                  strip->pixels.ReadPixel(
                      LetterCell(static_cast<char>(c - 'a' + 'A')) * kLetterWidth + x, y))
            << c << " at " << x << "," << y;
}

// Upright on the screen however it is turned: each letter lands on the same screen
// pixels, reading left to right, as with the picture unturned.
class NetStatusTurnTest : public NetStatusLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(NetStatusTurnTest, ReadsUprightWhateverTheScreensTurn) {
  SetNetStatus(NetStatusKind::kWaiting, "waiting for the other player", "K7QX2M");
  const std::vector<DrawOp> upright = DrawStatus();
  screenRot = GetParam();
  SetScreenRotation(static_cast<float>(screenRot));
  const std::vector<DrawOp> turned = DrawStatus();
  ASSERT_EQ(turned.size(), upright.size());
  for (size_t k = 0; k < turned.size(); ++k)
    for (size_t i = 0; i < 8; ++i)
      ASSERT_NEAR(turned[k].corners[i], upright[k].corners[i], 2e-3) << k;
}

INSTANTIATE_TEST_SUITE_P(ScreenRotations, NetStatusTurnTest,
                         ::testing::Values(180, -180, -90, -272),
                         [](const auto& tested) { return "Rotation" + PrintedName()(tested); });

struct PlaceCase {
  const char* name;
  int width, height, borderMode, gameOn;
  const char* text;
  const char* code;
  Where where;
  float x, y;
  std::vector<std::string> lines;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class NetStatusPlaceTest : public NetStatusLineTest,
                           public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(NetStatusPlaceTest, BelowBesideOrOverTheMenu) {
  const PlaceCase& c = GetParam();
  borderMode = c.borderMode;
  gameOn = c.gameOn;
  UseDesktop(c.width, c.height);
  SetNetStatus(NetStatusKind::kEnded, c.text, c.code);
  const StatusPlacement p = PlaceNetStatus();
  EXPECT_EQ(p.where, c.where);
  EXPECT_EQ(p.x, c.x);
  EXPECT_EQ(p.y, c.y);
  EXPECT_EQ(p.lines, c.lines);
  // What is drawn is what was placed: one cell per letter of every line.
  size_t letters = 0;
  for (const std::string& l : p.lines)
    for (char ch : l) letters += ch != ' ';
  gameOn = 0;  // the frame below draws no match; the placement was made above
  if (c.gameOn == 0) {
    EXPECT_EQ(DrawStatus().size(), letters);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, NetStatusPlaceTest,
    ::testing::Values(
        // 70 units below the field at scale 2: one line across the screen.
        PlaceCase{
            "WideWholeScaleBelow", 1920, 1080, 0, 1, kLeft, "", Where::kBelow, 113, 406, {kLeft}},
        // No room below, 155 units beside: wrapped to 20 letters, ending just above the screen's
        // edge.
        PlaceCase{"WideExactFitBeside",
                  1920,
                  1080,
                  1,
                  1,
                  kLeft,
                  "",
                  Where::kBeside,
                  406,
                  379,
                  {"the other player has", "left"}},
        PlaceCase{"TallExactFitBelowWithTheCode",
                  600,
                  1000,
                  1,
                  1,
                  kLeft,
                  "K7QX2M",
                  Where::kBelow,
                  113,
                  406,
                  {kLeft, "join code K7QX2M"}},
        // No room at all: over the menu's lower margin, in the middle of it...
        PlaceCase{
            "SquareAtTheMenu", 800, 800, 1, 0, kLeft, "", Where::kOverMenu, 113, 354, {kLeft}},
        // ...and in a match, where that margin is the field, nowhere.
        PlaceCase{"SquareInAMatch", 800, 800, 1, 1, kLeft, "", Where::kNowhere, 0, 0, {}},
        // 66 units beside are too narrow to read: over the menu.
        PlaceCase{"NarrowSideMarginAtTheMenu",
                  1024,
                  768,
                  1,
                  0,
                  "connecting to 127.0.0.1:35140",
                  "",
                  Where::kOverMenu,
                  99,
                  354,
                  {"connecting to 127.0.0.1:35140"}},
        // A word longer than a line is cut.
        PlaceCase{"LongHostNameBeside",
                  1920,
                  1080,
                  1,
                  0,
                  "connecting to averyveryverylonghostname.example:35140",
                  "",
                  Where::kBeside,
                  406,
                  370,
                  {"connecting to", "averyveryverylonghos", "tname.example:35140"}}),
    CaseName());

// The band under the menu holds nine lines: a longer status keeps to it, its
// first lines shown.
TEST_F(NetStatusLineTest, AStatusTooLongForTheMenusMarginKeepsToIt) {
  UseDesktop(800, 800);
  std::string text = "joined the game at ";
  while (text.size() < 900) text += "abcdefghij";
  SetNetStatus(NetStatusKind::kConnected, text);
  const StatusPlacement p = PlaceNetStatus();
  ASSERT_EQ(p.where, Where::kOverMenu);
  ASSERT_EQ(p.lines.size(), 9u);
  EXPECT_EQ(p.lines[0], "joined the game at");
  EXPECT_GE(p.y, 315.0f);
  EXPECT_LE(p.y + 8 * 9 + kLetterHeight, 400.0f);
}

TEST_F(NetStatusLineTest, BlackLettersOnALightBackground) {
  red[2] = 255;
  green[2] = 242;
  blue[2] = 0;
  SetNetStatus(NetStatusKind::kEnded, kLeft);
  for (const DrawOp& op : DrawStatus()) EXPECT_EQ(op.red + op.green + op.blue, 0);
}

// The menu's plates start local matches too; any match the player starts clears
// what network play had to say.
TEST_F(NetStatusLineTest, AMatchStartedFromTheMenuClearsTheStatus) {
  SetNetStatus(NetStatusKind::kEnded, kLeft);
  mHit = 1;
  mX = 174.0f;  // the one-player plate
  mY = 292.0f;
  MenuLogic();
  ASSERT_EQ(gameOn, 1);
  EXPECT_EQ(CurrentNetStatus().kind, NetStatusKind::kNone);
  EXPECT_TRUE(CurrentNetStatus().text.empty());
}

// A whole pass of the main loop: the status line is part of the frame, and leaves
// the frame as it was when there is none.
TEST_F(NetStatusLineTest, TheMainLoopDrawsItAtTheMenuAndInAMatch) {
  timer = CreateTimer(60);
  MainLoopPass();
  EXPECT_TRUE(LetterOps().empty());
  SetNetStatus(NetStatusKind::kEnded, kLeft);
  MainLoopPass();
  EXPECT_FALSE(LetterOps().empty());
  StartSeededMatch(7, 0, 0);
  MainLoopPass();
  EXPECT_FALSE(LetterOps().empty());
}

}  // namespace
