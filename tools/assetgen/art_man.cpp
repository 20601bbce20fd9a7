// man.png and mansel.png: the soldier and the ring that marks the selected one.
#include "art.h"
#include "man_figure.h"

namespace assetgen {

Image makeManImage() {
  // Two 6 x 15 cells sharing row 7, the foot row: standing on it in cell 0, hanging
  // from it in cell 1.
  Mask m(12, 15);
  addManFigure(m, 1, 0, true);
  addManFigure(m, 6 + 1, 7, false);
  Image img(12, 15);
  m.paint(img, kWhite);
  return img;
}

Image makeManSelImage() {
  // A one-pixel ring round the figure, open at the foot end so it never covers the
  // ground the man stands on. Ring row 8 lies on the man's foot row.
  Mask ring(6, 17);
  ring.fill(1, 0, 4, 0);
  ring.set(1, 1);
  ring.set(4, 1);
  for (int x : {0, 1, 4, 5}) ring.set(x, 2);
  for (int y = 3; y <= 5; ++y) {
    ring.set(0, y);
    ring.set(5, y);
  }
  for (int x : {0, 1, 4, 5}) ring.set(x, 6);
  for (int y = 7; y <= 8; ++y) {
    ring.set(1, y);
    ring.set(4, y);
  }
  const Mask hanging = ring.flippedRows(0, 16);
  Image img(12, 17);
  ring.paint(img, kWhite);
  hanging.paint(img, kWhite, 6, 0);
  return img;
}

}  // namespace assetgen
