// The player controls: the five buttons of the team's own HUD bar, dragging the
// aim marker, and the keyboard.
#include <algorithm>
#include <cmath>

#include "battle/man.h"
#include "battle/team.h"
#include "net/net_play.h"
#include "screen/screen.h"
#include "screen/touch_reach.h"
#include "state/globals.h"

using namespace platform;

namespace {

// The button zones are strict on every side, so the one-pixel gaps between the
// plates of walk-left, FIRE and walk-right belong to no button.
bool Between(float v, float lo, float hi) { return lo < v && v < hi; }

// What a press on the HUD bar or the aim marker is for.
enum class Zone { kNone, kFlip, kExit, kFire, kGrab, kWalkLeft, kWalkRight };

// The HUD bar's buttons by their columns, in the order a click tries them; the
// aim marker's grab square is tried between FIRE and the walk buttons.
struct THudButton {
  Zone zone;
  float left, right;
};
constexpr THudButton kHudBar[] = {
    {Zone::kFlip, 358, 390},     {Zone::kExit, 9, 42},         {Zone::kFire, 182, 217},
    {Zone::kWalkLeft, 167, 181}, {Zone::kWalkRight, 218, 232},
};

// A man walks one step every other frame: on odd ticks of the frame timer.
bool OddTick() { return (TimerTicks(timer) & 1) != 0; }

// The zone a press at the pointer is for. A mouse must be inside a zone: the
// first that holds the pointer wins, so where the aim marker lies over FLIP,
// EXIT or FIRE the button wins and over a walk button the drag does; FLIP
// counts only when flipReady. A finger's press (reach above 0) that lands in
// no zone counts for the nearest one within reach.
Zone ZoneAt(const TTeam& t, float reach, bool flipReady, bool withGrab) {
  const float top = static_cast<float>(t.hudY);
  const float bottom = static_cast<float>(t.hudY + TTeam::kHudRows);
  const bool inBar = Between(mY, top, bottom);
  // The 9 x 9 square around the aim tip, edges included.
  const double x0 = t.AimCornerX(1.0, 4.5);
  const double y0 = t.AimCornerY(1.0, 4.5);
  const bool inGrab = withGrab && x0 <= mX && mX <= x0 + 9 && y0 <= mY && mY <= y0 + 9;
  bool inAny = inGrab;
  for (const THudButton& b : kHudBar) {
    if (!Between(mX, b.left, b.right) || !inBar) continue;
    inAny = true;
    if (b.zone == Zone::kFlip && !flipReady) continue;
    if (inGrab && (b.zone == Zone::kWalkLeft || b.zone == Zone::kWalkRight)) return Zone::kGrab;
    return b.zone;
  }
  if (inGrab) return Zone::kGrab;
  if (reach <= 0.0f || inAny) return Zone::kNone;

  Zone nearest = Zone::kNone;
  float best = reach;
  const auto consider = [&](Zone zone, float d) {
    if (d <= best && (nearest == Zone::kNone || d < best)) {
      nearest = zone;
      best = d;
    }
  };
  for (const THudButton& b : kHudBar) {
    if (b.zone == Zone::kFlip && !flipReady) continue;  // a turning view has no FLIP
    consider(b.zone, DistanceToRect(mX, mY, b.left, top, b.right, bottom));
  }
  if (withGrab) {
    consider(Zone::kGrab, DistanceToRect(mX, mY, static_cast<float>(x0), static_cast<float>(y0),
                                         static_cast<float>(x0 + 9), static_cast<float>(y0 + 9)));
  }
  return nearest;
}

}  // namespace

void TTeam::HumanLogic() {
  TMan& m = *men[nMan];
  const float reach = TouchReach();

  if (mHit != 0) {
    // Over the network the view is each player's own: the clicking player's view
    // decides, and only that player's screen turns.
    const bool remote = NetInputIsRemote();
    const bool flipReady = remote ? NetSenderViewAtRest() : ScreenAtRest();
    switch (ZoneAt(*this, reach, flipReady, true)) {
      case Zone::kFlip:
        if (!remote) StartFlip();
        break;
      case Zone::kExit:
        gameOn = 0;
        PlaySound(sfxSelect);
        break;
      case Zone::kFire:
        FireHuman();
        break;
      case Zone::kGrab:
        dMode = 1;
        break;
      case Zone::kWalkLeft:
      case Zone::kWalkRight:
        // Walking happens while the button is held, below; the click itself is silent.
        break;
      case Zone::kNone:
        PlaySound(sfxNoSelect);
        break;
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
    } else {
      // A held button walks on a walk button whether or not the aim marker lies
      // over it; a held finger beside one walks too.
      const Zone held = ZoneAt(*this, reach, false, false);
      if (held == Zone::kWalkLeft && OddTick()) {
        m.Move(-1);
      } else if (held == Zone::kWalkRight && OddTick()) {
        m.Move(1);
      }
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
