// The embedded files read back through the resource table: formats, cell layouts,
// sample counts, and the pixel facts that the game's code depends on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/draw/image.h"
#include "platform/files/resources.h"
#include "platform/sound/sound.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// Two parameterised suites hold tables of expected sizes and lengths: the image cases read the raw
// PNG header and then go through the loader, while the sound cases decode straight from the
// resource bytes. The ArtFacts tests load an image by name and compare single alpha values, or
// whole sets of opaque pixels, with coordinates written out by hand. An edit to the art therefore
// has to change these numbers too. BigEndian joins PNG's most-significant-first bytes, widening
// each shifted one beforehand so that a top byte of 128 or more cannot overflow an int.
uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The cell size must divide the image size, because the number of cells is worked out from the
// two. GoogleTest finds PrintTo by argument lookup and uses it to show the case when a test fails.
struct ImageCase {
  const char* name;
  int width, height, cellWidth, cellHeight;
  friend void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name << " " << c.width << "x" << c.height << " cells " << c.cellWidth << "x"
        << c.cellHeight;
  }
};

class EmbeddedImageTest : public GameTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(EmbeddedImageTest, IsEightBitRgbaNotInterlacedAtItsSize) {
  const ImageCase& c = GetParam();
  const Resource* r = FindResource(c.name);
  ASSERT_NE(r, nullptr);
  // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, so past this check every header
  // read below stays in bounds.
  ASSERT_GT(r->length, 33);
  // Points at the chunk's length field, just after the signature. The type is then at +4 and the
  // data starts at +8 with the width.
  const unsigned char* ihdr = r->data + 8;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(ihdr + 4), 4), "IHDR");
  EXPECT_EQ(BigEndian(ihdr + 8), static_cast<uint32_t>(c.width));
  EXPECT_EQ(BigEndian(ihdr + 12), static_cast<uint32_t>(c.height));
  EXPECT_EQ(ihdr[16], 8) << "bit depth";
  // In PNG, colour type 6 is truecolour with an alpha channel.
  EXPECT_EQ(ihdr[17], 6) << "colour type";
  EXPECT_EQ(ihdr[20], 0) << "interlace";
  // Asks for every cell of the sheet: menu.png gives 552 / 184 = 3 across and 230 / 230 = 1 down,
  // hud.png 1 by 2. The loaded pixmap still spans the whole strip, so its size is compared with
  // the full image.
  auto strip = LoadAnimImage(EmbeddedUrl(c.name), c.cellWidth, c.cellHeight, 0,
                             (c.width / c.cellWidth) * (c.height / c.cellHeight));
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->pixels.Width(), c.width);
  EXPECT_EQ(strip->pixels.Height(), c.height);
}

// Art colour must be fully opaque, while black may have any alpha: 0x80000000 passes and
// 0x80FFFFFF fails, which rules out softened edges. Fully clear pixels may hold any colour, and
// credits.png only has to load.
TEST_P(EmbeddedImageTest, HoldsOnlyArtColoursAndShadowBlack) {
  const ImageCase& c = GetParam();
  auto img = LoadImage(EmbeddedUrl(c.name));
  ASSERT_TRUE(img);
  const bool credits = std::string(c.name) == "credits.png";
  const bool help = std::string(c.name).rfind("help", 0) == 0;
  for (int y = 0; y < img->pixels.Height(); ++y) {
    for (int x = 0; x < img->pixels.Width(); ++x) {
      const uint32_t p = img->pixels.ReadPixel(x, y);
      const uint32_t a = p >> 24, rgb = p & 0xFFFFFF;
      if (a == 0 || credits) continue;
      const uint32_t art = help ? 0xFF0000u : 0xFFFFFFu;
      // ASSERT rather than EXPECT, so a wrong image stops at its first bad pixel instead of
      // reporting thousands.
      ASSERT_TRUE((a == 255 && rgb == art) || rgb == 0) << c.name << " at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllImages, EmbeddedImageTest,
    ::testing::Values(
        ImageCase{"credits.png", 284, 125, 284, 125}, ImageCase{"menu.png", 552, 230, 184, 230},
        ImageCase{"back.png", 512, 512, 512, 512}, ImageCase{"hud.png", 400, 34, 400, 17},
        ImageCase{"mansel.png", 12, 17, 6, 17}, ImageCase{"man.png", 12, 15, 6, 15},
        ImageCase{"help1.png", 83, 6, 83, 6}, ImageCase{"help2.png", 111, 20, 111, 20},
        ImageCase{"help3.png", 111, 6, 111, 6}, ImageCase{"help4.png", 108, 19, 108, 19},
        ImageCase{"help5.png", 111, 14, 111, 14}, ImageCase{"help6.png", 84, 14, 84, 14},
        ImageCase{"help7.png", 62, 6, 62, 6}, ImageCase{"lettering.png", 570, 6, 6, 6}),
    [](const auto& tested) {
      // GoogleTest does not accept a dot in a test name, so the extension is cut off: "menu.png"
      // becomes "menu". What remains must be unique within the suite.
      std::string n = tested.param.name;
      return n.substr(0, n.find('.'));
    });

struct SoundCase {
  const char* name;
  int channels;
  int64_t samples;
  friend void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name << " " << c.channels << " channels " << c.samples << " samples";
  }
};

class EmbeddedSoundTest : public GameTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(EmbeddedSoundTest, DecodesToItsExactLength) {
  const SoundCase& c = GetParam();
  const Resource* r = FindResource(c.name);
  ASSERT_NE(r, nullptr);
  const Pcm pcm = DecodeVorbis(r->data, static_cast<size_t>(r->length));
  EXPECT_EQ(pcm.channels, c.channels);
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.frames, c.samples);
  // Starting at 0 makes a decode without samples fail the "silent" check. Samples are widened to
  // int first, since the magnitude of -32768 does not fit in 16 bits.
  int peak = 0;
  for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LT(peak, 32000) << "clipped";
  EXPECT_GT(peak, 1000) << "silent";
}

INSTANTIATE_TEST_SUITE_P(
    AllSounds, EmbeddedSoundTest,
    ::testing::Values(SoundCase{"select.ogg", 1, 2389}, SoundCase{"noselect.ogg", 1, 2841},
                      SoundCase{"flip.ogg", 1, 63289}, SoundCase{"music.ogg", 2, 1906090},
                      SoundCase{"explosion.ogg", 1, 24608}, SoundCase{"explosion2.ogg", 1, 28090},
                      SoundCase{"shoot.ogg", 1, 12510}),
    [](const auto& tested) {
      std::string n = tested.param.name;
      return n.substr(0, n.find('.'));
    });

// --- pixel facts ------------------------------------------------------------------

class ArtFacts : public GameTest {
 protected:
  ImagePtr Load(const char* name) {
    auto img = LoadImage(EmbeddedUrl(name));
    // EXPECT, because ASSERT can only be used in functions returning void.
    EXPECT_TRUE(img) << name;
    return img;
  }
  // Only alpha 255 counts, so a half-transparent shadow pixel reads as not solid.
  static bool Solid(const ImagePtr& img, int x, int y) {
    return img->pixels.ReadPixel(x, y) >> 24 == 255;
  }
  // The set of opaque pixels of a rectangle of an image, as "x,y" strings.
  static std::set<std::pair<int, int>> Opaque(const ImagePtr& img, int x0, int y0, int w, int h) {
    // Coordinates are relative to the rectangle's corner, so cells at different places in a strip
    // can be compared directly.
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Solid(img, x0 + x, y0 + y)) s.insert({x, y});
    return s;
  }
};

TEST_F(ArtFacts, ManCellsHoldTheFigureUprightAndMirroredSharingRowSeven) {
  auto man = Load("man.png");
  std::set<std::pair<int, int>> upright;
  for (int y = 0; y <= 1; ++y) upright.insert({2, y}), upright.insert({3, y});
  for (int y = 2; y <= 4; ++y)
    for (int x = 1; x <= 4; ++x) upright.insert({x, y});
  for (int y = 5; y <= 7; ++y) upright.insert({2, y}), upright.insert({3, y});
  std::set<std::pair<int, int>> hanging;
  // Mirrors about row 7: rows 0 to 7 go to 14 to 7, so row 7 stays put and is filled in both
  // cells.
  for (auto [x, y] : upright) hanging.insert({x, 14 - y});
  EXPECT_EQ(Opaque(man, 0, 0, 6, 15), upright);
  EXPECT_EQ(Opaque(man, 6, 0, 6, 15), hanging);
  EXPECT_TRUE(Solid(man, 2, 7) && Solid(man, 3, 7) && Solid(man, 8, 7) && Solid(man, 9, 7));
}

TEST_F(ArtFacts, SelectionRingsHugTheFigureOpenAtTheFeet) {
  auto sel = Load("mansel.png");
  // The ring lies one row lower than the figure: the body's rows 2 to 4, columns 1 to 4, are
  // flanked by columns 0 and 5 on ring rows 3 to 5. Row 8 has only its two sides, which leaves the
  // feet open.
  std::set<std::pair<int, int>> ring = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {4, 1},
                                        {0, 2}, {1, 2}, {4, 2}, {5, 2}, {0, 3}, {5, 3},
                                        {0, 4}, {5, 4}, {0, 5}, {5, 5}, {0, 6}, {1, 6},
                                        {4, 6}, {5, 6}, {1, 7}, {4, 7}, {1, 8}, {4, 8}};
  std::set<std::pair<int, int>> mirrored;
  for (auto [x, y] : ring) mirrored.insert({x, 16 - y});
  EXPECT_EQ(Opaque(sel, 0, 0, 6, 17), ring);
  EXPECT_EQ(Opaque(sel, 6, 0, 6, 17), mirrored);
}

TEST_F(ArtFacts, TerrainImageHasItsWhiteSquareInsideAShadow) {
  auto back = Load("back.png");
  // Samples the top edge and the right edge of the 400-pixel square. Steps of 13 from 56 end at
  // 446, so the corner at 455 is checked separately.
  for (int i = 56; i <= 455; i += 13) {
    EXPECT_EQ(back->pixels.ReadPixel(i, 56), 0xFFFFFFFFu);
    EXPECT_EQ(back->pixels.ReadPixel(455, i), 0xFFFFFFFFu);
  }
  EXPECT_EQ(back->pixels.ReadPixel(455, 455), 0xFFFFFFFFu);
  const uint32_t beside = back->pixels.ReadPixel(55, 250);
  EXPECT_EQ(beside & 0xFFFFFF, 0u);
  EXPECT_NEAR(static_cast<int>(beside >> 24), 125, 12);
  EXPECT_EQ(back->pixels.ReadPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(back->pixels.ReadPixel(250, 511) >> 24, 0u);
}

TEST_F(ArtFacts, HudPlatesAndOutlinesSitOnTheirColumns) {
  auto hud = Load("hud.png");
  struct Span {
    int x0, x1;
  };
  // Plates of cell 0 on their middle row, with a clear column on each side.
  for (Span s : {Span{10, 41}, Span{168, 180}, Span{183, 216}, Span{219, 231}, Span{359, 389}}) {
    // These columns are the whole pixels inside the click zones of the controls tests: FIRE
    // answers strictly between 182 and 217, hence 183 to 216.
    for (int x = s.x0; x <= s.x1; ++x) EXPECT_TRUE(Solid(hud, x, 8)) << x;
    // The flip plate is exempt from the clear-column checks because its tabs stick out past both
    // ends.
    EXPECT_FALSE(Solid(hud, s.x0 - 1, 8) && s.x0 != 359) << s.x0;
    EXPECT_FALSE(Solid(hud, s.x1 + 1, 8) && s.x1 != 389) << s.x1;
  }
  // The flip plate's tabs and the cut corners.
  EXPECT_TRUE(Solid(hud, 356, 6));
  // The tabs are staggered: the left one reaches column 356 on row 6 but not on row 10, the right
  // one column 392 the other way round.
  EXPECT_FALSE(Solid(hud, 356, 10));
  EXPECT_TRUE(Solid(hud, 392, 10));
  EXPECT_FALSE(Solid(hud, 392, 6));
  EXPECT_FALSE(Solid(hud, 10, 1));
  EXPECT_TRUE(Solid(hud, 11, 1));
  EXPECT_FALSE(Solid(hud, 20, 0));
  EXPECT_FALSE(Solid(hud, 20, 16));
  // Outlines of cell 1 (rows 17-33) inside each plate, inset by one pixel.
  EXPECT_TRUE(Solid(hud, 11, 17 + 8) && Solid(hud, 12, 17 + 8));
  // The outline is two pixels thick, columns 11 to 12 and 39 to 40, leaving the plate's own end
  // columns 10 and 41 clear.
  EXPECT_FALSE(Solid(hud, 10, 17 + 8));
  EXPECT_TRUE(Solid(hud, 40, 17 + 8) && Solid(hud, 39, 17 + 8));
  EXPECT_FALSE(Solid(hud, 41, 17 + 8));
  for (int x = 14; x <= 37; ++x) EXPECT_FALSE(Solid(hud, x, 17 + 1)) << "above the outline";
}

TEST_F(ArtFacts, MenuPlatesOccupyTheButtonRow) {
  auto menu = Load("menu.png");
  // Cell 2 starts at 2 * 184.
  const int cell2 = 368;
  struct Span {
    int x0, x1;
  };
  for (Span s : {Span{16, 47}, Span{58, 73}, Span{84, 99}, Span{110, 125}, Span{136, 166}}) {
    for (int y = 201; y <= 213; ++y) {
      EXPECT_TRUE(Solid(menu, cell2 + s.x0, y)) << s.x0 << "," << y;
      EXPECT_TRUE(Solid(menu, cell2 + s.x1, y)) << s.x1 << "," << y;
    }
    EXPECT_FALSE(Solid(menu, cell2 + s.x0 + 1, 199));
    EXPECT_FALSE(Solid(menu, cell2 + s.x0 + 1, 215));
    EXPECT_FALSE(Solid(menu, cell2 + s.x0, 200)) << "corner cut";
  }
  // The last plate has the same staggered tabs as the HUD's flip plate, three columns beyond its
  // ends: 136 - 3 and 166 + 3.
  EXPECT_TRUE(Solid(menu, cell2 + 133, 205));
  EXPECT_FALSE(Solid(menu, cell2 + 133, 209));
  EXPECT_TRUE(Solid(menu, cell2 + 169, 209));
  // The panel, and the figures of cells 1 and 0 where the menu's layout expects them.
  EXPECT_TRUE(Solid(menu, cell2 + 90, 110));
  EXPECT_TRUE(Solid(menu, 184 + 66, 95));   // cell 1: head-up body
  EXPECT_TRUE(Solid(menu, 0 + 116, 135));   // cell 0: head-down body
  EXPECT_TRUE(Solid(menu, 184 + 116, 70));  // cell 1: ball beside the head
}

}  // namespace
