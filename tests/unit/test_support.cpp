/*
 * Puts each test on a fresh headless backend and clears the shared globals, platform state and net
 * status afterwards. Sounds outlive that cycle in function statics, so a test that needs them
 * assigns them again.
 */
#include "tests/unit/test_support.h"

#include "tests/support/headless_game.h"

#include "assets/embedded.h"
#include "battle/shot.h"
#include "net/net_status.h"
#include "palette/palette.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "screen/screen.h"

using namespace platform;

void GameTest::SetUp() {
  backend = StartHeadlessGame();
  // Seeded after start-up, so numbers drawn there cannot shift the test's own sequence.
  SeedRnd(12345);
}

void GameTest::TearDown() {
  ResetGlobals();
  ResetPlatformState();
  platform::ClearNetStatus();
}

// Set borderMode and screenRot first, as both are read here. The backend is replaced, so settings
// made earlier through be() stay on the old one.
void GameTest::UseDesktop(int width, int height) {
  backend = std::make_shared<HeadlessBackend>(DesktopMode{width, height, 24, 60});
  InstallBackend(backend);
  dWidth = width;
  dHeight = height;
  Graphics(width, height, 24, 60, 0);
  SetUpCanvas(ScalingMode(borderMode));
  SetScreenRotation(static_cast<float>(screenRot));
}

void GameTest::CanvasToPixel(float x, float y, float& px, float& py) const {
  const LayerState& l = Layer();
  // The draw origin is added before mapping: unrotated at 1024 x 768, scale 1 and origin 0, (0, 0)
  // gives (312, 184).
  l.screen.ToPixels(x + l.draw.originX, y + l.draw.originY, px, py);
}

void GameTest::LoadStartupSounds() {
  // Decoding the music takes a while; the sounds never change, so decode them once.
  static const SoundPtr exp = LoadSound(EmbeddedUrl("explosion.ogg"));
  static const SoundPtr exp2 = LoadSound(EmbeddedUrl("explosion2.ogg"));
  static const SoundPtr shoot = LoadSound(EmbeddedUrl("shoot.ogg"));
  static const SoundPtr select = LoadSound(EmbeddedUrl("select.ogg"));
  static const SoundPtr noSelect = LoadSound(EmbeddedUrl("noselect.ogg"));
  static const SoundPtr flip = LoadSound(EmbeddedUrl("flip.ogg"));
  static const SoundPtr music = LoadSound(EmbeddedUrl("music.ogg"), 1);
  TShot::sfxExp = exp;
  TShot::sfxExp2 = exp2;
  TShot::sfxShoot = shoot;
  sfxSelect = select;
  sfxNoSelect = noSelect;
  sfxFlip = flip;
  sfxMusic = music;
  // Unlike the sounds, the channel is allocated anew on each call.
  chnMusic = AllocChannel();
}
