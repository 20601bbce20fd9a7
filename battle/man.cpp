#include "battle/man.h"

#include <cmath>
#include <cstdlib>

#include "battle/field_square.h"
#include "battle/level.h"
#include "battle/sign.h"
#include "battle/team.h"
#include "palette/palette.h"
#include "state/globals.h"

using namespace platform;

namespace {

constexpr int kCraterHalf = 8;  // half-size of the square a dying man leaves

bool InField(int row) { return row >= 0 && row < TLevel::kSize; }

}  // namespace

void TMan::Init(int v) {
  if (!img) {
    img = LoadAnimImage(EmbeddedUrl("man.png"), 6, 15, 0, 2, 0);
    SetImageHandle(img, 2, 7);
  }
  vert = v;
  frame = vert == 1 ? 1 : 0;
  index = 1 - frame;
  x = Rand(2, 397);
  y = 150 * vert + 200;
  yVel = 0;
  live = 1;
  alpha = 1.0f;
  const TLevel& l = *level;
  // Down to the first row where either foot touches his solid class, then back
  // into the open. A fresh terrain always ends both searches inside the field;
  // the field checks only keep a hand-made terrain from searching for ever.
  while (l.CheckPix(x, y) != vert && l.CheckPix(x + 1, y) != vert && InField(y)) y -= vert;
  while (l.CheckPix(x, y) == vert || l.CheckPix(x + 1, y) == vert) y += vert;
}

void TMan::Logic() {
  const TLevel& l = *level;
  const int probe = y - vert;
  // Off the field counts as open, but gravity only pulls while his feet are on it.
  if (l.CheckPix(x, probe) != vert && l.CheckPix(x + 1, probe) != vert && InField(y)) yVel -= vert;

  const int n = std::abs(yVel);
  const int step = Sign(yVel);
  for (int i = 0; i < n; ++i) {
    const int p = y - vert;
    const bool blocked = l.CheckPix(x, p) == vert || l.CheckPix(x + 1, p) == vert || !InField(p);
    if (blocked && step != vert) {
      // A landing is a bounce at half the speed; the rest of the frame's fall is lost.
      yVel = static_cast<int>(static_cast<float>(yVel) * -0.5f);
      break;
    }
    y += step;
  }

  if (live == 0 && alpha > 0.0f) alpha = alpha - 0.05f;
}

void TMan::Move(int dir) {
  int d = Sign(dir);
  if (d > 0) d = 2;  // the column right of his two feet
  const int column = x + d;
  const TLevel& l = *level;
  for (int i = 0; i < 8; ++i) {
    // No climbing: one solid pixel beside his feet or body stops him.
    if (l.CheckPix(column, y + i * vert) == vert || column < 1 || column >= 399) return;
  }
  x += Sign(d);
}

void TMan::Kill() {
  live = 0;
  const int cx = x + 1;
  const int cy = y + 4 * vert;
  if (level) level->Deform(cx, cy, kCraterHalf, -vert);
  const TFieldSquare crater = FieldSquare(cx, cy, kCraterHalf);
  Store(crater, bx, by, w, h);

  const std::shared_ptr<TTeam>& own = team[1 - frame];
  if (!own) return;
  // Each victim's own chain runs before the next teammate is tested.
  for (const std::shared_ptr<TMan>& m : own->men) {
    if (!m) continue;
    if (Touches(*m, crater, vert) && m->live != 0) m->Kill();
  }
}

void TMan::Draw() {
  if (live != 0) {
    float row = static_cast<float>(y);
    if (victory != 0)
      row = static_cast<float>(y + vert * 8.0 * std::abs(Sin(static_cast<double>(victory))));
    SetPaletteColor(index);
    DrawImage(img, static_cast<float>(x), row, frame);
    SetColor(255, 255, 255);
  } else if (alpha > 0.0f) {
    SetPaletteColor(2);
    SetAlpha(alpha);
    DrawSquare(bx, by, w, h);
    SetColor(255, 255, 255);
    SetAlpha(1.0f);
  }
}
