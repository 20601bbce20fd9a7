#include "app/game.h"

#include "app/net_match.h"
#include "assets/embedded.h"
#include "battle/level.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "frontend/help.h"
#include "frontend/intro.h"
#include "frontend/menu.h"
#include "frontend/net_status_line.h"
#include "palette/palette.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"

using namespace platform;

void SetUpCanvas(int mode) {
  SetBorderMode(mode);
  SetVirtualResolution(400, 400);
  SetScreenFocus(200, 200);
  SetOrigin(-200, -200);
}

void OpenGameDisplay() {
  dWidth = DesktopWidth();
  dHeight = DesktopHeight();
  dDepth = DesktopDepth();
  dHertz = DesktopHertz();

  SetGraphicsDriver(kGraphicsBackBuffer);
  Graphics(dWidth, dHeight, dDepth, dHertz, 0);

  // On a touch screen the game starts in exact fit: the field then spans the
  // screen's short side, and a finger has the largest buttons to aim at.
  if (CoarsePrimaryPointer()) borderMode = 1;
  SetUpCanvas(ScalingMode(borderMode));
}

void InstallStartupPalette() {
  argb = red = green = blue = {0, 0, 0};
  SwitchColor(StartupScheme());
}

void BeginStartup() {
  RegisterEmbeddedFiles();

  TTeam::angle = static_cast<float>(Rand(360, 1));  // before seeding, on purpose

  // Nothing fires before a match: these decode on workers once the intro is up.
  TShot::sfxExp = LoadSoundInBackground(EmbeddedUrl("explosion.ogg"), 0);
  TShot::sfxExp2 = LoadSoundInBackground(EmbeddedUrl("explosion2.ogg"), 0);
  TShot::sfxShoot = LoadSoundInBackground(EmbeddedUrl("shoot.ogg"), 0);

  OpenGameDisplay();

  SetClsColor(127, 127, 127);
  SetBlend(3);

  // The music is long: it decodes on a worker while the intro plays.
  sfxMusic = LoadSoundInBackground(EmbeddedUrl("music.ogg"), 1);
}

void FinishStartup() {
  SetAlpha(1.0f);
  imgCredits = nullptr;
  demoCount = 0;

  SeedRnd(MilliSecs());

  sfxSelect = LoadSound(EmbeddedUrl("select.ogg"), 0);
  sfxNoSelect = LoadSound(EmbeddedUrl("noselect.ogg"), 0);
  sfxFlip = LoadSound(EmbeddedUrl("flip.ogg"), 0);

  chnMusic = AllocChannel();
  timer = CreateTimer(60.0);

  screenRot = Rand(0, 1) * 180;
  screenTarget = screenRot;

  team = {nullptr, nullptr};
  InstallStartupPalette();
}

void Startup() {
  BeginStartup();
  RunIntro();
  FinishStartup();
}

namespace {

// One step of the match: the terrain, both teams, the shot.
void MatchLogic() {
  level->Logic();
  team[0]->Logic();
  team[1]->Logic();
  if (shot) shot->Logic();
}

}  // namespace

bool MainLoopPass() {
  WaitTimer(timer);  // however many ticks passed, one pass follows
  const bool matchFrame = gameOn == 0 || BeginMatchFrame();
  PollMouse();

  if (gameOn == 0) {
    MenuLogic();
  } else if (matchFrame) {
    MatchLogic();

    if (volMusic > 0.15f && ChannelPlaying(chnMusic)) {
      volMusic -= 0.01f;
      SetChannelVolume(chnMusic, volMusic);
    }
    // Escape is asked only when the click condition is false: a click in attract
    // mode leaves an Escape of the same frame for the menu to end the program with.
    if ((demoMode != 0 && mHit != 0) || AttractGivesWay() || KeyHit(kKeyEscape)) {
      gameOn = 0;
      PlaySound(sfxNoSelect);
    }
    EndMatchFrame();
    while (CatchUpMatchFrame()) {
      PollMouse();
      MatchLogic();
      EndMatchFrame();
    }
  }

  Cls();
  DoScreen();

  if (gameOn == 0) {
    DrawMenu();
  } else {
    const int onTurn = TTeam::SlotOf(TTeam::turn);
    level->Draw();
    team[1 - onTurn]->Draw();
    team[onTurn]->Draw();
    if (shot) shot->Draw();
  }

  DrawNetStatus();
  if (KeyDown(kKeyH) || KeyDown(kKeyF1)) DrawHelp();

  Flip();
  return !AppTerminate();
}

namespace {

// The intro's passes, the rest of start-up, then the main loop's passes: one
// run of frames, which a browser can call from its display's refresh.
bool introOver = false;
bool GamePass() {
  if (introOver) return MainLoopPass();
  if (!IntroPass()) {
    introOver = true;
    FinishStartup();
  }
  return true;
}

}  // namespace

int RunGame() {
  BeginStartup();
  StartIntro();
  RunFrames(GamePass);
  return 0;
}
