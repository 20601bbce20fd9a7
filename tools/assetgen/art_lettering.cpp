// lettering.png: the game's own lettering, one cell per printable character from
// space to '~', white on clear so that the drawing colour tints it.
#include <stdexcept>
#include <string>

#include "art.h"
#include "bitmap_font.h"
#include "label_font.h"
#include "lettering_font.h"

namespace assetgen {

Image makeLetteringImage() {
  Mask m(kLetteringCells * kLetteringCellWidth, kLetteringCellHeight);
  for (int code = kLetteringFirst; code <= kLetteringLast; ++code) {
    const char c = static_cast<char>(code);
    const int x0 = (code - kLetteringFirst) * kLetteringCellWidth;
    bool inked = false;
    for (int y = 0; y < kLetteringCellHeight; ++y)
      for (int x = 0; x < kLetteringCellWidth; ++x)
        if (letteringInk(c, x, y)) {
          m.set(x0 + x, y);
          inked = true;
        }
    // Only the space is blank: any other empty cell is a character left out.
    if (!inked && c != ' ') throw std::logic_error(std::string("no lettering for '") + c + "'");
  }
  Image img(m.width(), m.height());
  m.paint(img, kWhite);
  return img;
}

}  // namespace assetgen
