#include "battle/match.h"

#include "battle/level.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "state/globals.h"

using namespace platform;

int InitGame(int a, int b) {
  // The terrain comes first: every man places himself on it as he is made, and
  // team[0]'s men are placed before team[1]'s.
  level = std::make_shared<TLevel>();
  level->Init();
  team[0] = std::make_shared<TTeam>();
  team[0]->Init(+1, b);
  team[1] = std::make_shared<TTeam>();
  team[1]->Init(-1, a);
  shot = nullptr;  // a shot left in the air by the last match

  gameOn = 1;
  victory = 0;
  // The menu comes back idle and faded out, and loads its picture again.
  demoCount = 0;
  credAlpha = 0.0f;
  imgMenu = nullptr;

  // AdvTurn negates this: a draw of 0 gives team[0] the first turn, 1 team[1].
  TTeam::turn = Rand(0, 1) * 2 - 1;
  TTeam::AdvTurn();
  // Enter or a digit pressed in the menu must not act in the match.
  FlushKeys();
  return 0;
}
