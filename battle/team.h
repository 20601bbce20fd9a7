#pragma once
// TTeam: eight men, the selected one, the HUD bar's place, and who plays. The
// static members describe the team on turn and are shared by both teams.
#include <algorithm>
#include <array>
#include <memory>

#include "battle/man.h"
#include "platform/platform.h"
#include "state/globals.h"

class TTeam {
 public:
  TTeam() = default;

  static constexpr int kMen = 8;
  // The two bars lie mirror-wise 10 rows inside the top and bottom edges of the
  // upright field; a click is in a bar strictly between hudY and hudY + kHudRows.
  static constexpr int kHudYTop = 10;      // team[1]'s bar
  static constexpr int kHudYBottom = 373;  // team[0]'s bar
  static constexpr int kHudRows = 16;

  std::array<std::shared_ptr<TMan>, kMen> men;
  int nMan = 0;  // the selected man, who walks and fires
  int vert = 0;
  int frame = 0;  // max(vert, 0); also the slot of the enemy team
  int hudY = 0;   // top row of the HUD bar: kHudYBottom for team[0], kHudYTop for team[1]
  int index = 0;  // 1 - frame: own slot and palette entry
  int human = 0;
  int botCount = 0;  // computer player's frame counter
  int aimDir = 0;    // computer player's horizontal aim direction

  // Shared by both teams; they live with the rest of the game's state, which
  // gives their values at load.
  static inline int& turn = globals.teamShared.turn;      // vert of the team on turn
  static inline float& angle = globals.teamShared.angle;  // aim, degrees
  static inline float& power = globals.teamShared.power;  // launch speed, pixels per frame
  static inline int& dMode = globals.teamShared.dMode;    // 1 while the mouse drags the aim
  static inline float& scale = globals.teamShared.scale;  // selection marker's scale
  static inline platform::ImagePtr& imgHud = globals.teamShared.imgHud;
  static inline platform::ImagePtr& imgSel = globals.teamShared.imgSel;

  void Init(int vert, int human);
  void Logic();
  void Draw();
  static void AdvTurn();
  // The slot in `team` of the team of orientation v (team[0] has vert +1).
  static int SlotOf(int v) { return 1 - std::max(v, 0); }

  // The selected man's points on his aim. The muzzle is the column right of his
  // left foot, six rows from his feet towards his body; the computer fires from
  // there. A person fires from the launch point, half a pixel down the canvas from
  // it. Both are exact in float: whole numbers and halves of a few hundred.
  int MuzzleX() const { return men[nMan]->x + 1; }
  int MuzzleY() const { return men[nMan]->y + 6 * vert; }
  float LaunchX() const { return static_cast<float>(MuzzleX()); }
  float LaunchY() const { return static_cast<float>(MuzzleY()) + 0.5f; }
  // The point `along` of the way from the launch point to the aim tip (1: the tip,
  // launch point + power (Cos angle, Sin angle)), worked out in double, then moved
  // `half` left and up: the corner of a square of side 2 half centred there. The
  // launch point less half is exact, so the only rounding is the one addition.
  double AimCornerX(double along, double half) const {
    return LaunchX() - half + along * power * platform::Cos(angle);
  }
  double AimCornerY(double along, double half) const {
    return LaunchY() - half + along * power * platform::Sin(angle);
  }

  // The two branches of Logic for the team on turn with no shot in play.
  void BotLogic();              // computer player
  void HumanLogic();            // player controls
  void Fire(float x, float y);  // launches a shot from (x, y) along the aim
  void FireHuman();             // Fire from the selected man's launch point

 private:
  void DrawSelection();  // the shrinking marker over the selected man
  void DrawAim();        // the tip square and three dots along the aim
};
