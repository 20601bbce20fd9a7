#pragma once
// Turns set up by hand: a terrain split flat at row 200, teams whose eight men
// stand where a test puts them, and the turn given to one team as AdvTurn
// leaves it. Everything works on the game's globals.
#include <memory>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "state/globals.h"
#include "tests/unit/battle_fixtures.h"

namespace team_fixtures {

// Colour 0 above row 200, colour 1 from row 200 down: team[1] (vert -1) stands on
// the colour-1 ground with its feet in row 199, team[0] (vert +1) hangs under the
// colour-0 sky with its feet in row 200.
inline void SplitLevel() {
  battle_fixtures::NewLevel();
  battle_fixtures::PaintRect(0, 0, TLevel::kSize, 200, +1);
  battle_fixtures::PaintRect(0, 200, TLevel::kSize, 200, -1);
}

inline int StandRow(int vert) { return vert > 0 ? 200 : 199; }

// A team of orientation vert with eight living men standing on the split, slot i
// at x = 20 + 45 i, man `selected` selected.
inline TTeam& StandingTeam(int vert, int human, int selected = 0) {
  TTeam& t = battle_fixtures::NewTeam(vert);
  t.human = human;
  t.nMan = selected;
  for (int i = 0; i < 8; ++i) battle_fixtures::PlaceMan(t, i, 20 + 45 * i, StandRow(vert));
  return t;
}

// Kills every man of the team without painting anything.
inline void WipeOut(TTeam& t) {
  for (auto& m : t.men) m->live = 0;
}

// The state in which AdvTurn leaves a fresh turn of the team with this vert.
inline void GiveTurn(int vert) {
  TTeam::turn = vert;
  TTeam::power = 16.0f;
  TTeam::angle = static_cast<float>(90 * vert);
  TTeam::scale = 25.0f;
}

// One match frame's logic, in the main loop's order.
inline void MatchFrame() {
  level->Logic();
  team[0]->Logic();
  team[1]->Logic();
  if (shot) shot->Logic();
}

}  // namespace team_fixtures
