// Drawing a team: its men, the markers of the team on turn, and its HUD bar,
// whose opacity tells whose turn it is and whether the computer is playing.
#include <algorithm>

#include "battle/man.h"
#include "battle/team.h"
#include "palette/palette.h"
#include "state/globals.h"

using namespace platform;

namespace {

constexpr float kBarComputer = 0.5f;  // the bar of a computer team on turn
constexpr float kBarIdle = 0.1f;      // every bar while it is not that team's go

}  // namespace

void TTeam::Draw() {
  for (const std::shared_ptr<TMan>& m : men)
    if (m) m->Draw();

  SetPaletteColor(2);
  if (turn == vert && !shot) {
    // After the victory the winners hop without markers; the bar stays as it is.
    if (victory == 0) {
      DrawSelection();
      DrawAim();
    }
    if (human == 0) SetAlpha(kBarComputer);
  } else {
    SetAlpha(kBarIdle);
  }
  // Plates in the background colour, then outlines and labels in the team's own
  // colour at the same opacity.
  DrawImage(imgHud, 0, static_cast<float>(hudY), 0);
  SetPaletteColor(index);
  DrawImage(imgHud, 0, static_cast<float>(hudY), 1);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
}

void TTeam::DrawSelection() {
  const TMan& m = *men[nMan];
  // Shrinks a step only in frames where it is drawn, down to its real size.
  scale = std::max(1.0f, scale - 1.0f);
  SetScale(scale, scale);
  DrawImage(imgSel, static_cast<float>(m.x), static_cast<float>(m.y), frame);
  SetScale(1.0f, 1.0f);
}

void TTeam::DrawAim() {
  // The tip square is centred on the aim tip, the point the mouse grabs.
  DrawRect(static_cast<float>(AimCornerX(1.0, 1.5)), static_cast<float>(AimCornerY(1.0, 1.5)), 3,
           3);
  // Dots at three quarters, half and a quarter of the way from the launch point.
  for (const double f : {0.75, 0.5, 0.25})
    DrawRect(static_cast<float>(AimCornerX(f, 0.5)), static_cast<float>(AimCornerY(f, 0.5)), 1, 1);
}
