// hud.png: the button bar. Cell 0 (rows 0-16) holds the plates, drawn in the
// background colour; cell 1 (rows 17-33) the outlines and labels, drawn in the team's
// colour on top of them.
#include "art.h"
#include "button_font.h"
#include "button_shapes.h"

namespace assetgen {

namespace {

constexpr int kCell = 17;

struct Plate {
  int x0, x1;
};
constexpr Plate kExit{10, 41};
constexpr Plate kWalkLeft{168, 180};
constexpr Plate kFire{183, 216};
constexpr Plate kWalkRight{219, 231};
constexpr int kFlipX = 356;

// Rows inside one cell.
constexpr int kPlateTop = 1, kPlateBottom = 15;
constexpr int kOutlineTop = 2, kOutlineBottom = 14;
constexpr int kGlyphTop = 5;

void addPlates(Mask& m) {
  for (const Plate& p : {kExit, kWalkLeft, kFire, kWalkRight})
    addCutPlate(m, p.x0, kPlateTop, p.x1, kPlateBottom);
  addFlipPlate(m, kFlipX, kPlateTop);
}

void addFireButton(Mask& m) {
  addOutline(m, kFire.x0 + 1, kOutlineTop, kFire.x1 - 1, kOutlineBottom);
  // FIRE is spaced out to fill its wider plate, and the stems of its four letters
  // run on through the one-row gap into the frame above and below: the frame's
  // inner edge is broken by them, which sets the fire button apart from the others.
  const int x = 187;
  buttonFont().drawWord(m, x, kGlyphTop, "FIRE", 2);
  for (int stem : {x, x + 8, x + 12, x + 20}) {  // F, I, R and E
    m.fill(stem, kOutlineTop + 2, stem + 1, kGlyphTop - 1);
    m.fill(stem, kGlyphTop + 7, stem + 1, kOutlineBottom - 2);
  }
}

void addLabels(Mask& m) {
  addOutline(m, kExit.x0 + 1, kOutlineTop, kExit.x1 - 1, kOutlineBottom);
  buttonFont().drawWord(m, 14, kGlyphTop, "EXIT", 1);

  addOutline(m, kWalkLeft.x0 + 1, kOutlineTop, kWalkLeft.x1 - 1, kOutlineBottom);
  addWalkTriangle(m, 172, kGlyphTop, -1);

  addFireButton(m);

  addOutline(m, kWalkRight.x0 + 1, kOutlineTop, kWalkRight.x1 - 1, kOutlineBottom);
  addWalkTriangle(m, 223, kGlyphTop, +1);

  addFlipArrows(m, kFlipX, kPlateTop);
  addFlipWord(m, kFlipX, kPlateTop);
}

}  // namespace

Image makeHudImage() {
  Mask plates(400, kCell), labels(400, kCell);
  addPlates(plates);
  addLabels(labels);
  Image img(400, 2 * kCell);
  plates.paint(img, kWhite);
  labels.paint(img, kWhite, 0, kCell);
  return img;
}

}  // namespace assetgen
