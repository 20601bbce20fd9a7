// The player controls: the five buttons of the team's own HUD bar, dragging the
// aim marker, and the keyboard.
#include <algorithm>
#include <cmath>

#include "battle/man.h"
#include "battle/team.h"
#include "net/net_play.h"
#include "screen/screen.h"
#include "state/globals.h"

using namespace platform;

namespace {

// The button zones are strict on every side, so the one-pixel gaps between the
// plates of walk-left, FIRE and walk-right belong to no button.
bool Between(float v, float lo, float hi) { return lo < v && v < hi; }

bool InExit(float x) { return Between(x, 9, 42); }
bool InWalkLeft(float x) { return Between(x, 167, 181); }
bool InFire(float x) { return Between(x, 182, 217); }
bool InWalkRight(float x) { return Between(x, 218, 232); }
bool InFlip(float x) { return Between(x, 358, 390); }

// A man walks one step every other frame: on odd ticks of the frame timer.
bool OddTick() { return (TimerTicks(timer) & 1) != 0; }

}  // namespace

void TTeam::HumanLogic() {
  TMan& m = *men[nMan];
  const bool inBar = Between(mY, static_cast<float>(hudY), static_cast<float>(hudY + kHudRows));

  if (mHit != 0) {
    // The 9 x 9 square around the aim tip, edges included.
    const double x0 = AimCornerX(1.0, 4.5);
    const double y0 = AimCornerY(1.0, 4.5);
    const bool inGrab = x0 <= mX && mX <= x0 + 9 && y0 <= mY && mY <= y0 + 9;
    // The first zone that matches acts: where the aim tip lies over FLIP, EXIT or
    // FIRE the button wins; over a walk button the drag does. A FLIP click while
    // the view is turning falls through to the later tests. Over the network the
    // view is each player's own: the clicking player's view decides, and only
    // that player's screen turns.
    const bool remote = NetInputIsRemote();
    const bool flipReady = remote ? NetSenderViewAtRest() : ScreenAtRest();
    if (InFlip(mX) && inBar && flipReady) {
      if (!remote) StartFlip();
    } else if (InExit(mX) && inBar) {
      gameOn = 0;
      PlaySound(sfxSelect);
    } else if (InFire(mX) && inBar) {
      FireHuman();
    } else if (inGrab) {
      dMode = 1;
    } else if (InWalkLeft(mX) && inBar) {
      // Walking happens while the button is held, below; the click itself is silent.
    } else if (InWalkRight(mX) && inBar) {
    } else {
      PlaySound(sfxNoSelect);
    }
  }

  if (mDown != 0) {
    if (dMode == 1) {
      // The aim tip follows the pointer, up to full power away from the launch point.
      const float dx = mX - LaunchX();
      const float dy = mY - LaunchY();
      angle = static_cast<float>(ATan2(dy, dx));
      power = static_cast<float>(std::min(std::sqrt(static_cast<double>(dx * dx + dy * dy)),
                                          static_cast<double>(kMaxPower)));
    } else if (InWalkLeft(mX) && inBar && OddTick()) {
      m.Move(-1);
    } else if (InWalkRight(mX) && inBar && OddTick()) {
      m.Move(1);
    }
    // While the button is held the keyboard waits: its hits stay pending.
    return;
  }

  dMode = 0;
  // Left Shift comes first, so the other keys of the frame adjust its full power.
  if (KeyDown(kKeyLeftShift)) {
    power = kMaxPower;
    angle = angle + 3.0f;
  }
  if (KeyDown(kKeyT)) power = power + 0.25f;
  if (KeyDown(kKeyG)) power = power - 0.25f;
  if (KeyDown(kKeyV)) angle = angle - 0.5f;
  if (KeyDown(kKeyB)) angle = angle + 0.5f;
  if (KeyDown(kKeyC)) angle = angle - 3.0f;
  if (KeyDown(kKeyN)) angle = angle + 3.0f;
  if (KeyDown(kKeyLeft) && OddTick()) m.Move(-1);
  if (KeyDown(kKeyRight) && OddTick()) m.Move(1);
  // Space fires with the power as the keys left it, before the clamp below. A
  // press and release within one frame on FIRE has already launched this turn's
  // shot: a pending Space must not replace it with a second one.
  if (KeyHit(kKeySpace) && !shot) FireHuman();
  // The hit is taken even while the view turns, so Enter then does nothing.
  if (KeyHit(kKeyEnter) && ScreenAtRest()) StartFlip();
  power = std::min(kMaxPower, std::max(0.0f, power));
}

void TTeam::FireHuman() { Fire(LaunchX(), LaunchY()); }
