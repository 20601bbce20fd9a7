#include "frontend/help.h"

#include "battle/level.h"
#include "battle/team.h"
#include "platform/platform.h"
#include "state/globals.h"

using namespace platform;

namespace {

ImagePtr LoadLabel(const char* name) { return LoadImage(EmbeddedUrl(name), 0); }

ImagePtr LoadCentredLabel(const char* name) {
  ImagePtr image = LoadLabel(name);
  MidHandleImage(image);
  return image;
}

// The labels shown both in the menu and in a match.
void LoadSharedLabels() {
  imgHelp3 = LoadCentredLabel("help3.png");
  imgHelp5 = LoadCentredLabel("help5.png");
}

void LoadMatchLabels() {
  imgHelp1 = LoadCentredLabel("help1.png");
  imgHelp2 = LoadLabel("help2.png");
  // On the top edge just left of the tick's centre, so the tick points at the aim tip.
  SetImageHandle(imgHelp2, 54.5f, 0.0f);
  imgHelp4 = LoadLabel("help4.png");
  SetImageHandle(imgHelp4, 54.0f, 9.0f);
}

void LoadMenuLabels() {
  imgHelp6 = LoadCentredLabel("help6.png");
  imgHelp7 = LoadCentredLabel("help7.png");
}

// The labels' row on the bar of the team in `slot`. On team[1]'s bar, the top one,
// it is the bar's middle row, hudY + 8; on team[0]'s it is that row mirrored
// through the field, 400 - 18, one row below that bar's own middle (373 + 8).
int LabelRow(int slot) {
  constexpr int kTopRow = TTeam::kHudYTop + 8;
  return slot == 1 ? kTopRow : TLevel::kSize - kTopRow;
}

void DrawMatchLabels() {
  if (!imgHelp1) LoadMatchLabels();

  const int t = TTeam::SlotOf(TTeam::turn);
  const TTeam& onTurn = *team[t];

  // On the team's HUD bar: EXIT, the walk-fire-walk group, FLIP.
  const float barY = static_cast<float>(LabelRow(t));
  DrawImage(imgHelp1, 25.0f, barY);
  DrawImage(imgHelp3, 374.0f, barY);
  DrawImage(imgHelp4, 200.0f, barY);

  // The aim tip, worked out in double and only then rounded, as the aim marker's is.
  DrawImage(imgHelp2, static_cast<float>(onTurn.AimCornerX(1.0, 0.0)),
            static_cast<float>(onTurn.AimCornerY(1.0, 0.0)));

  DrawImage(imgHelp5, 200.0f, -8.0f);
}

void DrawMenuLabels() {
  if (!imgHelp6) LoadMenuLabels();
  DrawImage(imgHelp6, 200.0f, 310.0f);
  DrawImage(imgHelp7, 107.0f, 289.0f);
  DrawImage(imgHelp3, 310.0f, 289.0f);
  DrawImage(imgHelp5, 200.0f, -8.0f);
}

}  // namespace

int DrawHelp() {
  SetColor(255, 0, 0);
  // The layer turns every image by the screen rotation; turning the labels by the
  // same angle back keeps them upright on the screen while their anchors, canvas
  // points, turn with the picture. The zoom label at y -8 lies past the canvas's
  // top edge on purpose: it shows only in a margin, the whole-number scale's.
  SetRotation(static_cast<float>(screenRot));

  if (!imgHelp3) LoadSharedLabels();
  if (gameOn != 0) {
    DrawMatchLabels();
  } else {
    DrawMenuLabels();
  }

  SetColor(255, 255, 255);
  SetRotation(0.0f);
  return 0;
}
