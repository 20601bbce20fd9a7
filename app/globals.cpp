/*
 * Holds the state that the main loop, menu and battle code share, each starting value written
 * twice, at its definition and in ResetGlobals, so a variable added or changed in one place needs
 * the same edit in the other.
 */
#include "app/globals.h"

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"

int dWidth = 0, dHeight = 0, dDepth = 0, dHertz = 0;
platform::TimerPtr timer;

int gameOn = 0;
int demoMode = 0;
int demoCount = 0;
float credAlpha = 0.0f;
int fade = 1;
int victory = 0;

platform::ImagePtr imgCredits, imgMenu;
platform::ImagePtr imgHelp1, imgHelp2, imgHelp3, imgHelp4, imgHelp5, imgHelp6, imgHelp7;
platform::SoundPtr sfxSelect, sfxNoSelect, sfxFlip, sfxMusic;
platform::ChannelPtr chnMusic;
float volMusic = 0.0f;

int screenRot = 0, screenTarget = 0;
int mHit = 0, mDown = 0;
float mX = 0.0f, mY = 0.0f;
int borderMode = 0;

std::shared_ptr<TLevel> level;
std::array<std::shared_ptr<TTeam>, 2> team;
std::shared_ptr<TShot> shot;

std::array<int, 3> argb{}, red{}, green{}, blue{};

// Pass this through TTeam::SlotOf before indexing team, as -1 is no slot.
int TTeam::turn = -1;
float TTeam::angle = 0.0f;
float TTeam::power = 16.0f;
int TTeam::dMode = 0;
float TTeam::scale = 1.0f;
platform::ImagePtr TTeam::imgHud, TTeam::imgSel;
platform::ImagePtr TMan::img;
platform::SoundPtr TShot::sfxExp, TShot::sfxExp2, TShot::sfxShoot;

void ResetGlobals() {
  dWidth = dHeight = dDepth = dHertz = 0;
  timer.reset();
  gameOn = demoMode = demoCount = 0;
  credAlpha = 0.0f;
  fade = 1;
  victory = 0;
  imgCredits.reset();
  imgMenu.reset();
  // Pointers in the list make the loop reset the globals themselves rather than copies.
  for (auto* img : {&imgHelp1, &imgHelp2, &imgHelp3, &imgHelp4, &imgHelp5, &imgHelp6, &imgHelp7})
    img->reset();
  sfxSelect.reset();
  sfxNoSelect.reset();
  sfxFlip.reset();
  sfxMusic.reset();
  chnMusic.reset();
  volMusic = 0.0f;
  screenRot = screenTarget = 0;
  mHit = mDown = 0;
  mX = mY = 0.0f;
  borderMode = 0;
  level.reset();
  // Both slots become null, and a match frame uses them unchecked, so gameOn has to be 0 by now,
  // as it is from above.
  team = {};
  shot.reset();
  argb = red = green = blue = {};
  TTeam::turn = -1;
  TTeam::angle = 0.0f;
  TTeam::power = 16.0f;
  TTeam::dMode = 0;
  TTeam::scale = 1.0f;
  TTeam::imgHud.reset();
  TTeam::imgSel.reset();
  TMan::img.reset();
  TShot::sfxExp.reset();
  TShot::sfxExp2.reset();
  TShot::sfxShoot.reset();
}
