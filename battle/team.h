#pragma once
// TTeam: eight men, the selected one, the HUD bar's place, and who plays. The
// static members describe the team on turn and are shared by both teams.
#include <array>
#include <memory>

#include "battle/man.h"
#include "platform/platform.h"

class TTeam {
 public:
  TTeam() = default;

  std::array<std::shared_ptr<TMan>, 8> men;
  int nMan = 0;      // the selected man, who walks and fires
  int vert = 0;
  int frame = 0;     // max(vert, 0); also the slot of the enemy team
  int hudY = 0;      // top row of the HUD bar: 373 for team[0], 10 for team[1]
  int index = 0;     // 1 - frame: own slot and palette entry
  int human = 0;
  int botCount = 0;  // computer player's frame counter
  int aimDir = 0;    // computer player's horizontal aim direction

  static int turn;       // vert of the team on turn
  static float angle;    // aim, degrees
  static float power;    // launch speed, pixels per frame
  static int dMode;      // 1 while the mouse drags the aim
  static float scale;    // selection marker's scale
  static platform::ImagePtr imgHud, imgSel;

  void Init(int vert, int human);
  void Logic();
  void Draw();
  static void AdvTurn();

  // The two branches of Logic for the team on turn with no shot in play.
  void BotLogic();    // computer player
  void HumanLogic();  // player controls
  void Fire(float x, float y);  // launches a shot from (x, y) along the aim
  void FireHuman();             // Fire from the selected man's launch point

 private:
  void DrawSelection();  // the shrinking marker over the selected man
  void DrawAim();        // the tip square and three dots along the aim
};
