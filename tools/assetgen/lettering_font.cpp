/*
 * Tells whether one pixel of a character is inked by trying two fonts in turn. The marks drawn
 * here are asked first, so their shape wins where the label font has the same character; anything
 * else is folded to a capital and looked up in the label font. A new mark therefore needs only an
 * entry in the table.
 */
#include "lettering_font.h"

#include <array>

#include "bitmap_font.h"
#include "label_font.h"

namespace assetgen {

namespace {

// Marks the label font does not have, and '^' as a caret rather than its degree ring.
constexpr std::array kMarks{
    GlyphDef{' ', {"      ", "      ", "      ", "      ", "      ", "      "}},
    GlyphDef{'!', {"  ##  ", "  ##  ", "  ##  ", "  ##  ", "      ", "  ##  "}},
    GlyphDef{'"', {" ## ##", " ## ##", "      ", "      ", "      ", "      "}},
    GlyphDef{'#', {" #  # ", "######", " #  # ", " #  # ", "######", " #  # "}},
    GlyphDef{'$', {" #####", "## #  ", " #### ", "  # ##", "##### ", "  #   "}},
    GlyphDef{'%', {"##   #", "##  # ", "   #  ", "  #   ", " #  ##", "#   ##"}},
    GlyphDef{'&', {" ###  ", "## ## ", " ###  ", "## # #", "##  # ", " ## ##"}},
    GlyphDef{'\'', {"  ##  ", "  ##  ", "      ", "      ", "      ", "      "}},
    GlyphDef{'*', {"      ", " #  # ", "  ##  ", "######", "  ##  ", " #  # "}},
    GlyphDef{'+', {"      ", "  ##  ", "  ##  ", "######", "  ##  ", "  ##  "}},
    GlyphDef{'/', {"    ##", "   ## ", "  ##  ", "  ##  ", " ##   ", "##    "}},
    GlyphDef{';', {"      ", "  ##  ", "      ", "      ", "  ##  ", " ##   "}},
    GlyphDef{'<', {"   ## ", "  ##  ", " ##   ", " ##   ", "  ##  ", "   ## "}},
    GlyphDef{'=', {"      ", "######", "      ", "######", "      ", "      "}},
    GlyphDef{'>', {" ##   ", "  ##  ", "   ## ", "   ## ", "  ##  ", " ##   "}},
    GlyphDef{'?', {" #### ", "##  ##", "   ## ", "  ##  ", "      ", "  ##  "}},
    GlyphDef{'@', {" #### ", "##  ##", "## ###", "## ###", "##    ", " #####"}},
    GlyphDef{'\\', {"##    ", " ##   ", "  ##  ", "  ##  ", "   ## ", "    ##"}},
    GlyphDef{'^', {"  ##  ", " #### ", "##  ##", "      ", "      ", "      "}},
    GlyphDef{'_', {"      ", "      ", "      ", "      ", "      ", "######"}},
    GlyphDef{'`', {" ##   ", "  ##  ", "      ", "      ", "      ", "      "}},
    GlyphDef{'{', {"   ###", "  ##  ", " ##   ", "  ##  ", "  ##  ", "   ###"}},
    GlyphDef{'|', {"  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  "}},
    GlyphDef{'}', {"###   ", "  ##  ", "   ## ", "  ##  ", "  ##  ", "###   "}},
    GlyphDef{'~', {"      ", "      ", " ##  #", "#  ## ", "      ", "      "}},
};

// Built on the first call and then kept, as letteringInk asks for it again at every pixel.
const BitmapFont& marks() {
  static const BitmapFont font(kLetteringCellHeight, kMarks);
  return font;
}

// Characters other than a to z pass through unchanged, so digits and punctuation reach the label
// font as they are.
char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool letteringInk(char c, int x, int y) {
  // Cells count from 0, so 6 is already the first column or row outside.
  if (x >= kLetteringCellWidth || y >= kLetteringCellHeight) return false;
  // The test is on the glyph's width, not its ink: a blank pixel of the caret has to answer false
  // here rather than fall through to the degree ring.
  if (marks().glyphWidth(c) > 0) return marks().ink(c, x, y);
  return labelFont().ink(capital(c), x, y);
}

}  // namespace assetgen
