#include "battle/team.h"

#include <algorithm>

#include "battle/shot.h"
#include "state/globals.h"

using namespace platform;

namespace {

bool Alive(const std::shared_ptr<TMan>& m) { return m && m->live == 1; }

// Hands the turn over; `handBack` is how many more times it may give the turn
// straight back because the team it reached has nobody left standing.
void PassTurn(int handBack) {
  TTeam::turn = -TTeam::turn;
  const std::shared_ptr<TTeam>& p = team[TTeam::SlotOf(TTeam::turn)];
  if (p) {
    const int s = p->nMan;
    // The man after the current one is tried first and the current one last, so
    // a lone survivor keeps his selection.
    do {
      p->nMan = p->nMan + 1;
      if (p->nMan == TTeam::kMen) p->nMan = 0;
    } while (!Alive(p->men[p->nMan]) && p->nMan != s);

    if (p->nMan == s && !Alive(p->men[s])) {
      victory = 1;
      // The winner takes the turn back. A shot only kills the side that did not
      // fire it, so the winner always has somebody standing and this happens at
      // most once. If both sides were ever wiped out together, handing back again
      // would bounce the turn between two empty teams for ever: it stops with the
      // team that fired.
      if (handBack > 0) PassTurn(handBack - 1);
    }
  }
  // Every turn starts aiming straight away from the team's own ground at middle
  // power, with the selection marker blown up so the eye finds the man.
  TTeam::power = kStartPower;
  TTeam::angle = static_cast<float>(90 * TTeam::turn);
  TTeam::scale = 25.0f;
}

}  // namespace

void TTeam::Init(int v, int h) {
  if (!imgHud || !imgSel) {
    // Unfiltered, so the enlarged selection marker shows sharp square pixels.
    imgHud = LoadAnimImage(EmbeddedUrl("hud.png"), 400, 17, 0, 2, 0);
    imgSel = LoadAnimImage(EmbeddedUrl("mansel.png"), 6, 17, 0, 2, 0);
    SetImageHandle(imgSel, 2, 8);
  }
  vert = v;
  frame = std::max(v, 0);
  index = 1 - frame;
  hudY = frame * (kHudYBottom - kHudYTop) + kHudYTop;
  human = h;
  nMan = Rand(0, kMen - 1);
  // Slot order: each man places himself on the terrain as he is made, so a seed
  // always gives the same line-up.
  for (std::shared_ptr<TMan>& m : men) {
    m = std::make_shared<TMan>();
    m->Init(vert);
  }
}

void TTeam::Logic() {
  // Both teams add to it, so the winners' hop advances 6 degrees a frame.
  if (victory != 0) victory += 3;
  // The men of the team not on turn still fall and bounce.
  for (const std::shared_ptr<TMan>& m : men)
    if (m) m->Logic();
  if (turn == vert && !shot) {
    if (human == 0)
      BotLogic();
    else
      HumanLogic();
  }
}

void TTeam::AdvTurn() { PassTurn(1); }

void TTeam::Fire(float x, float y) {
  shot = std::make_shared<TShot>();
  shot->Init(x, y, static_cast<float>(power * Cos(angle)), static_cast<float>(power * Sin(angle)),
             vert);
}
