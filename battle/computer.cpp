// The computer player: picks a living enemy, solves the launch angle of a
// ballistic shot at him, shows the aim for two seconds and fires.
#include <cmath>
#include <cstdlib>

#include "battle/man.h"
#include "battle/sign.h"
#include "battle/team.h"
#include "screen/screen.h"
#include "state/globals.h"

using namespace platform;

namespace {

constexpr int kAimFrames = 120;      // how long the aim is shown before the shot leaves
constexpr int kNoEnemyFrames = 180;  // how long a winner waits before the match ends
constexpr float kFarTarget = 250.0f;

}  // namespace

void TTeam::BotLogic() {
  const TTeam& enemy = *team[frame];
  const TMan& s = *men[nMan];

  // A fresh scan every frame, from a random slot, keeps the generator's sequence
  // the same whichever frame of the turn this is.
  int i = Rand(0, kMen - 1);
  const int first = i;
  while (enemy.men[i]->live == 0) {
    i = i + 1;
    if (i == kMen) i = 0;
    if (i == first) break;
  }
  const TMan& t = *enemy.men[i];

  if (t.live == 0) {
    // Nobody left to shoot at: the match has been won; give the spectators a
    // moment before going back to the menu.
    botCount = botCount + 1;
    if (botCount > kNoEnemyFrames) gameOn = 0;
    return;
  }

  if (botCount == 0) {
    // Attract mode turns the view, now and then, to the side about to shoot. The
    // number is drawn even outside attract mode so that a seed plays the same
    // match either way.
    if (screenTarget != -180 * frame && ScreenAtRest()) {
      const int roll = Rand(0, 3);
      if (roll == 0 && demoMode != 0) StartFlip();
    }

    const int dx = t.x - s.x;
    aimDir = Sign(dx);
    const float X = static_cast<float>(std::abs(dx));
    const float Y = static_cast<float>(t.y - s.y);

    // Near targets get a slow, high lob; far ones a fast, flat shot.
    float v = X / 25.0f + 8.0f;
    int r = -1;
    const float D = static_cast<float>(std::sqrt(static_cast<double>(X * X + Y * Y)));
    if (D > kFarTarget) {
      v = static_cast<float>(Rnd(24, kMaxPower));
      r = 1;
    }

    // The parabola through the target: k t^2 + X t + (k - Y) = 0, t the tangent
    // of the launch angle. A real root means the target is within reach at v.
    const float k = (static_cast<float>(-vert) * X * X) / (2.0f * v * v);
    bool aimed = true;
    float a = 0.0f;
    if (4.0f * k * (k - Y) < X * X) {
      a = static_cast<float>(
          ATan((-X + r * std::sqrt(static_cast<double>(X * X - 4.0f * k * (k - Y)))) / (2.0f * k)));
    } else if (Rand(0, 99) == 0) {
      // Out of reach: once in a while shoot anywhere, so the computer never
      // stalls for good on a target it cannot hit.
      a = static_cast<float>(Rnd(0, 360));
      v = static_cast<float>(Rnd(0, kMaxPower));
    } else {
      // Try again next frame, usually at another target. The aim already shown
      // (the turn's starting aim, or the last one taken) stays on the screen for
      // this frame rather than a direction computed from no solution at all.
      botCount = -1;
      aimed = false;
    }

    if (aimed) {
      // a points toward larger x; mirror it when the target lies to the left.
      angle = static_cast<float>(ATan2(Sin(a), aimDir * Cos(a)));
      power = v;
    }
  }

  botCount = botCount + 1;
  if (botCount > kAimFrames) {
    botCount = 0;
    // From the man's own position, without the half pixel a person's shot gets.
    Fire(static_cast<float>(MuzzleX()), static_cast<float>(MuzzleY()));
  }
}
