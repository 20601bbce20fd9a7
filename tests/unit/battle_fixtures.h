#pragma once
// Hand-made battle situations: a terrain painted pixel by pixel and teams whose
// men stand exactly where a test puts them, so that a boundary can be hit on the
// pixel. Everything works on the game's globals (level, team, shot).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/team.h"
#include "platform/platform.h"
#include "state/globals.h"

namespace battle_fixtures {

// The palette colour that holds pixel class cls (+1: colour 0, -1: colour 1).
inline uint32_t ClassColour(int cls) { return static_cast<uint32_t>(cls > 0 ? argb[0] : argb[1]); }

// A terrain as a match builds it, stored in `level`.
inline TLevel& NewLevel() {
  level = std::make_shared<TLevel>();
  level->Init();
  return *level;
}

// Paints a rectangle of the field (already clipped by the caller) with a class.
inline void PaintRect(int x, int y, int w, int h, int cls) {
  platform::Pixmap area = platform::PixmapWindow(level->pix, x, y, w, h);
  platform::ClearPixels(area, ClassColour(cls));
}

inline void PaintField(int cls) { PaintRect(0, 0, TLevel::kSize, TLevel::kSize, cls); }

inline void PaintPixel(int x, int y, int cls) { level->pix.WritePixel(x, y, ClassColour(cls)); }

// Every column below `top` is colour 1, the rest colour 0: a fresh terrain's shape.
inline void PaintColumn(int column, int top) {
  PaintRect(10 * column, 0, 10, top, +1);
  PaintRect(10 * column, top, 10, TLevel::kSize - top, -1);
}

// Describes how the pixels of `colour` differ from exactly the rectangle of
// columns x0..x1 and rows y0..y1 (inclusive); empty when they match.
inline std::string DiffFromRect(uint32_t colour, int x0, int y0, int x1, int y1) {
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < TLevel::kSize; ++y) {
    for (int x = 0; x < TLevel::kSize; ++x) {
      const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      const bool painted = level->pix.ReadPixel(x, y) == colour;
      if (inside != painted) {
        if (wrong == 0) first << " first at (" << x << ", " << y << ")";
        ++wrong;
      }
    }
  }
  if (wrong == 0) return {};
  return std::to_string(wrong) + " pixels differ;" + first.str();
}

// A team as a match sets it up for orientation vert, with no men yet.
inline TTeam& NewTeam(int vert) {
  auto t = std::make_shared<TTeam>();
  t->vert = vert;
  t->frame = vert > 0 ? 1 : 0;
  t->index = 1 - t->frame;
  t->hudY = t->frame * 363 + 10;
  team[t->index] = t;
  return *t;
}

// A living man of the team in `slot`, feet at (x, y), at rest.
inline TMan& PlaceMan(TTeam& t, int slot, int x, int y) {
  auto m = std::make_shared<TMan>();
  m->vert = t.vert;
  m->frame = t.vert == 1 ? 1 : 0;
  m->index = 1 - m->frame;
  m->x = x;
  m->y = y;
  m->live = 1;
  m->alpha = 1.0f;
  t.men[slot] = m;
  return *m;
}

// Fills the empty slots of a team with living men far from the action (in the
// last columns), so that a turn can pass to it.
inline void FillTeam(TTeam& t) {
  for (int i = 0; i < 8; ++i)
    if (!t.men[i]) PlaceMan(t, i, 380 + 2 * i, t.vert > 0 ? 390 : 10);
}

}  // namespace battle_fixtures
