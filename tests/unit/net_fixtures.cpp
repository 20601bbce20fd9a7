/*
 * Lets several copies of a game built on globals share one process, by swapping a copy's saved
 * state with the live state around each piece of work. Setup and passes both run through With,
 * which pairs Enter with Leave. Nesting With on the same copy would swap its state back out.
 */
#include "tests/unit/net_fixtures.h"

#include <utility>

#include "battle/match_hash.h"
#include "battle/shot.h"
#include "net/input_record.h"
#include "net/session_play.h"
#include "platform/layer/random_state.h"
#include "tests/support/headless_game.h"

using namespace platform;

namespace {

// The statics load each sound once per process, while the channel is allocated on every call.
void LoadSounds() {
  static const SoundPtr exp = LoadSound(EmbeddedUrl("explosion.ogg"));
  static const SoundPtr shoot = LoadSound(EmbeddedUrl("shoot.ogg"));
  static const SoundPtr select = LoadSound(EmbeddedUrl("select.ogg"));
  static const SoundPtr noSelect = LoadSound(EmbeddedUrl("noselect.ogg"));
  static const SoundPtr flip = LoadSound(EmbeddedUrl("flip.ogg"));
  TShot::sfxExp = TShot::sfxExp2 = exp;
  TShot::sfxShoot = shoot;
  sfxSelect = select;
  sfxNoSelect = noSelect;
  sfxFlip = flip;
  chnMusic = AllocChannel();
}

}  // namespace

GameCopy::GameCopy(std::shared_ptr<net::Session> s) : session(std::move(s)) {
  With([&] {
    backend_ = StartHeadlessGame();
    LoadSounds();
    timer = CreateTimer(60.0);
    SeedRnd(1);
    if (session) InstallNetSession(session);
  });
}

GameCopy::~GameCopy() = default;

void GameCopy::Enter() {
  std::swap(globals, globals_);
  std::swap(Layer(), layer_);
  std::swap(net::InstalledPlay(), play_);
  std::swap(RandomGeneratorState(), random_);
  // Null during the constructor's own Enter, before StartHeadlessGame has supplied one.
  if (backend_) InstallBackend(backend_);
}

// A swap undoes itself, so repeating Enter's swaps saves this copy and restores what was there.
void GameCopy::Leave() {
  std::swap(globals, globals_);
  std::swap(Layer(), layer_);
  std::swap(net::InstalledPlay(), play_);
  std::swap(RandomGeneratorState(), random_);
}

void GameCopy::Pass(const InputScript& script) {
  With([&] {
    const bool networked = session && session->InMatch();
    const uint32_t before = networked ? session->Frame() : static_cast<uint32_t>(hashes.size());
    // Read before the pass, which may change gameOn.
    const bool wasOn = gameOn != 0;
    if (wasOn && script) ApplyInput(script(before));
    MainLoopPass();
    // A networked frame that ended the match still ran; one that waited did not.
    const uint32_t ran = networked ? session->Frame() - before : wasOn ? 1 : 0;
    // If Frame() goes from 10 to 13, two empty entries precede the one hash, keeping index and
    // frame in step.
    for (uint32_t i = 1; i < ran; ++i) hashes.push_back(std::nullopt);
    if (ran > 0) hashes.push_back(MatchHash());
  });
}

void ApplyInput(const FrameInput& in) {
  InputState& s = Layer().input;
  float px, py;
  Layer().screen.ToPixels(in.x + Layer().draw.originX, in.y + Layer().draw.originY, px, py);
  s.mouseX = px;
  s.mouseY = py;
  s.mouseDown = in.down;
  s.mouseHits += in.presses;
  // Releases match keys absent from `held`.
  for (int key : net::kMatchKeys) s.keyDown[key] = false;
  for (int key : in.held) s.Press(key);
}

void ClickCanvas(float x, float y) {
  ApplyInput({.x = x, .y = y, .down = false, .presses = 1, .held = {}});
}
