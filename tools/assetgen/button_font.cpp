#include "button_font.h"

#include <array>

namespace assetgen {

namespace {

// Widths are what the plates leave room for: EXIT is 24 columns and FLIP 23 with
// one-column gaps.
constexpr std::array kGlyphs{
    GlyphDef{'E', {"######", "##    ", "##    ", "##### ", "##    ", "##    ", "######"}},
    GlyphDef{'F', {"######", "##    ", "##    ", "##### ", "##    ", "##    ", "##    "}},
    GlyphDef{'I', {"##", "##", "##", "##", "##", "##", "##"}},
    GlyphDef{'L', {"##    ", "##    ", "##    ", "##    ", "##    ", "##    ", "######"}},
    GlyphDef{'P', {"##### ", "##  ##", "##  ##", "##### ", "##    ", "##    ", "##    "}},
    GlyphDef{'R', {"##### ", "##  ##", "##  ##", "##### ", "## ## ", "##  ##", "##  ##"}},
    GlyphDef{'T', {"######", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  "}},
    GlyphDef{'X', {"##   ##", "##   ##", " ## ## ", "  ###  ", " ## ## ", "##   ##", "##   ##"}},
};

}  // namespace

const BitmapFont& buttonFont() {
  static const BitmapFont font(7, kGlyphs);
  return font;
}

}  // namespace assetgen
