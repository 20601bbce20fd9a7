#include "man_figure.h"

namespace assetgen {

void addManFigure(Mask& m, int x, int y, bool headUp) {
  Mask fig(kFigureWidth, kFigureHeight);
  fig.fill(1, 0, 2, 1);  // head
  fig.fill(0, 2, 3, 4);  // body
  fig.fill(1, 5, 2, 7);  // legs, whose last row is the foot row
  if (!headUp) fig = fig.flippedRows(0, kFigureHeight - 1);
  for (int v = 0; v < kFigureHeight; ++v)
    for (int u = 0; u < kFigureWidth; ++u)
      if (fig.get(u, v)) m.set(x + u, y + v);
}

}  // namespace assetgen
