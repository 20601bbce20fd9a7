/*
 * Holds a small set of letters as text bitmaps and draws words from them at any whole-number
 * scale. The drawing routine walks the word with a pen, looks up each unit's ink and its four
 * direct neighbours, and sets mask pixels except where an exposed corner is cut. Width and drawing
 * share one font, so both must be given the same gap and scale to agree.
 */
#include "title_font.h"

#include <array>

namespace assetgen {

namespace {

constexpr std::array kGlyphs{
    GlyphDef{'A',
             {" ##### ", "#######", "##   ##", "##   ##", "#######", "#######", "##   ##",
              "##   ##", "##   ##"}},
    GlyphDef{'N',
             {"##   ##", "###  ##", "###  ##", "#### ##", "## # ##", "## ####", "##  ###",
              "##  ###", "##   ##"}},
    GlyphDef{
        'T',
        {"######", "######", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  "}},
    GlyphDef{'I', {"##", "##", "##", "##", "##", "##", "##", "##", "##"}},
    GlyphDef{'P',
             {"###### ", "#######", "##   ##", "##   ##", "#######", "###### ", "##     ",
              "##     ", "##     "}},
    GlyphDef{'O',
             {" ##### ", "#######", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##",
              "#######", " ##### "}},
    GlyphDef{'D',
             {"###### ", "#######", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##",
              "#######", "###### "}},
    GlyphDef{
        'E',
        {"######", "######", "##    ", "##    ", "##### ", "##### ", "##    ", "######", "######"}},
    GlyphDef{'S',
             {" ######", "#######", "##     ", "##     ", "###### ", " ######", "     ##",
              "#######", "###### "}},
};

}  // namespace

const BitmapFont& titleFont() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const BitmapFont font(9, kGlyphs);
  return font;
}

int bevelledWordWidth(std::string_view word, int letterGapUnits, int scale) {
  return titleFont().wordWidth(word, letterGapUnits) * scale;
}

void drawBevelledWord(Mask& m, int x, int y, std::string_view word, int letterGapUnits, int scale) {
  const BitmapFont& font = titleFont();
  int pen = x;
  for (char c : word) {
    const int w = font.glyphWidth(c);
    auto on = [&](int gx, int gy) { return font.ink(c, gx, gy); };
    for (int gy = 0; gy < font.height(); ++gy)
      for (int gx = 0; gx < w; ++gx) {
        if (!on(gx, gy)) continue;
        // These lookups reach one unit past the glyph, such as row -1 from the top row; the outer
        // bevel depends on such positions reading as empty.
        const bool up = on(gx, gy - 1), down = on(gx, gy + 1);
        const bool left = on(gx - 1, gy), right = on(gx + 1, gy);
        for (int v = 0; v < scale; ++v)
          for (int u = 0; u < scale; ++u) {
            // distance from each block corner, in pixels along the diagonal
            const int tl = u + v, tr = (scale - 1 - u) + v;
            const int bl = u + (scale - 1 - v), br = (scale - 1 - u) + (scale - 1 - v);
            // At scale 4 the cut is 3, so each bevelled corner loses the 6 pixels whose distance
            // is 0, 1 or 2. At scale 1 nothing is cut.
            const int cut = scale - 1;
            // A corner goes only when both sides meeting there are empty, which keeps straight
            // edges and joints between units solid.
            if (!up && !left && tl < cut) continue;
            if (!up && !right && tr < cut) continue;
            if (!down && !left && bl < cut) continue;
            if (!down && !right && br < cut) continue;
            m.set(pen + gx * scale + u, y + gy * scale + v);
          }
      }
    pen += (w + letterGapUnits) * scale;
  }
}

}  // namespace assetgen
