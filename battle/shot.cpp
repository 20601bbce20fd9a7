#include "battle/shot.h"

#include <algorithm>

#include "battle/field_square.h"
#include "battle/level.h"
#include "battle/man.h"
#include "battle/team.h"
#include "palette/palette.h"
#include "state/globals.h"

using namespace platform;

void TShot::Init(float px, float py, float vx, float vy, int shooter) {
  x = px;
  y = py;
  xVel = vx;
  yVel = vy;
  team = shooter;
  hit = 0;
  alpha = 1.0f;
  tail.clear();
  tail.reserve(64);  // a typical flight fits without regrowing the trail
  tail.push_back(std::make_shared<TNode>(x, y));
  PlaySound(sfxShoot);
}

void TShot::Logic() {
  if (hit == 0) {
    const int ox = static_cast<int>(x);
    const int oy = static_cast<int>(y);
    // Gravity acts before the move, towards the shooter's own ground.
    yVel = yVel - static_cast<float>(team);
    x = x + xVel;
    y = y + yVel;
    const int nx = static_cast<int>(x);
    const int ny = static_cast<int>(y);
    int hitX = 0, hitY = 0;
    // The shooter's solid class is the enemy's open space: that is what stops it.
    if (level->CheckLine(ox, oy, nx, ny, hitX, hitY, team) == 0) {
      tail.push_back(std::make_shared<TNode>(x, y));
      return;
    }
    PlaySound(sfxExp);
    x = static_cast<float>(hitX);
    y = static_cast<float>(hitY);
    level->Deform(hitX, hitY, cSize, team);
    hit = 1;
    const TFieldSquare blast = FieldSquare(hitX, hitY, cSize);
    Store(blast, bx, by, w, h);
    // The field `team` is the shooter's vert; the enemy is ::team[max(team, 0)].
    const std::shared_ptr<TTeam>& enemy = ::team[std::max(team, 0)];
    if (!enemy) return;
    // A man already taken by a chain is dead when the loop reaches him, so the
    // second explosion sounds only for direct hits.
    for (const std::shared_ptr<TMan>& m : enemy->men) {
      if (!m) continue;
      if (Touches(*m, blast, team) && m->live != 0) {
        m->Kill();
        PlaySound(sfxExp2);
      }
    }
    return;
  }

  alpha = alpha - 0.05f;
  if (!(alpha > 0.0f)) {
    // Clearing the global may release this shot: nothing of it is used afterwards.
    shot = nullptr;
    TTeam::AdvTurn();
  }
}

void TShot::Draw() {
  SetPaletteColor(2);
  SetAlpha(alpha);
  // No line runs into the launch point: the start value is off every trail.
  float px = -1.0f, py = -1.0f;
  for (const std::shared_ptr<TNode>& node : tail) {
    if (px > -1.0f && py > -1.0f) DrawLine(px, py, node->x, node->y);
    px = node->x;
    py = node->y;
  }
  if (hit == 1) {
    DrawSquare(bx, by, w, h);
  }
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
}
