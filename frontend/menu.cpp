#include "frontend/menu.h"

#include <algorithm>
#include <array>

#include "battle/match.h"
#include "net/net_play.h"
#include "net/net_status.h"
#include "palette/palette.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/touch_reach.h"
#include "state/globals.h"

using namespace platform;

namespace {

// Menu frames without a match start before the computer plays itself, 30 s.
constexpr int kAttractWait = 1800;

// What network play had to say is old news once the player starts a match.
void StartMatch(int a, int b) {
  ClearNetStatus();
  InitGame(a, b);
  PlaySound(sfxSelect);
}

// With another copy connected the two-player plate asks for a match on both;
// it starts when NetTakeMatchStart says so, on both copies alike. While the
// other copy plays against the computer the plate is refused, with a word why.
void TwoPlayers() {
  if (!NetConnected())
    StartMatch(1, 1);
  else if (!NetRequestMatch())
    PlaySound(sfxNoSelect);
}

// A match against the computer is this copy's own: a connected other copy is
// told, and takes no two-player match until this one is back at the menu.
void OnePlayer(int a, int b) {
  NetPlayAlone(true);
  StartMatch(a, b);
}

// Both copies seed the generator alike and make the same match; each turns its
// screen so that its own team stands upright (team 1 lives upside down).
void StartNetworkedMatch(int64_t seed) {
  SeedRnd(seed);
  StartMatch(1, 1);
  screenRot = screenTarget = NetLocalSlot() == 1 ? 180 : 0;
}

// A button of the menu picture: its columns on the button row, whether it takes a
// click now, and what the click does.
struct TMenuButton {
  float left, right;
  bool (*ready)();
  void (*press)();
};

bool Always() { return true; }

void ExitProgram() {
  PlaySound(sfxSelect);
  End();
}

// In the order they are tried: the first that holds the pointer and is ready wins.
// The flip rectangle is 3 pixels inside each end of its plate, off the arrowheads.
constexpr std::array<TMenuButton, 5> kButtons = {{
    {244.0f, 275.0f, ScreenAtRest, StartFlip},
    {166.0f, 182.0f, Always, [] { OnePlayer(1, 0); }},  // a person as team 1, the computer team 0
    {192.0f, 208.0f, Always, TwoPlayers},               // two people, here or over the network
    {218.0f, 234.0f, Always, [] { OnePlayer(0, 1); }},  // a person as team 0, the computer team 1
    {124.0f, 156.0f, Always, ExitProgram},
}};

// The button row of the menu picture.
constexpr float kRowTop = 285.0f, kRowBottom = 300.0f;

// A click counts only strictly inside.
bool OnButton(const TMenuButton& b) {
  return mX > b.left && mX < b.right && mY > kRowTop && mY < kRowBottom;
}

// A finger's tap outside every button: the nearest button within its reach, the
// first of the table on a tie; null if none is that near.
const TMenuButton* NearestInReach(float reach) {
  const TMenuButton* nearest = nullptr;
  float best = reach;
  for (const TMenuButton& b : kButtons) {
    const float d = DistanceToRect(mX, mY, b.left, kRowTop, b.right, kRowBottom);
    if (d <= best && (nearest == nullptr || d < best)) {
      nearest = &b;
      best = d;
    }
  }
  return nearest;
}

// A click on nothing, or on the flip plate while the screen is still turning, gets
// the refusal sound; so does a tap whose nearest button is that flip plate.
void MenuClick() {
  for (const TMenuButton& b : kButtons) {
    if (OnButton(b) && b.ready()) {
      b.press();
      return;
    }
  }
  const bool onAny = std::any_of(kButtons.begin(), kButtons.end(), OnButton);
  if (const float reach = TouchReach(); reach > 0.0f && !onAny) {
    if (const TMenuButton* b = NearestInReach(reach); b != nullptr && b->ready()) {
      b->press();
      return;
    }
  }
  PlaySound(sfxNoSelect);
}

// The music starts silent on its own channel and rises to full over 101 frames;
// it loops, so after the first menu frame only the rise is left.
void MusicStep() {
  if (!ChannelPlaying(chnMusic)) {
    // The mixer runs on its own thread and could play a first buffer before the
    // volume below arrives: silence the channel before it starts, too.
    SetChannelVolume(chnMusic, 0.0f);
    PlaySound(sfxMusic, chnMusic);
    volMusic = 0.0f;
    SetChannelVolume(chnMusic, volMusic);
  } else if (volMusic < 1.0f) {
    volMusic += 0.01f;
    SetChannelVolume(chnMusic, volMusic);
  }
}

// Every digit hit since the last menu frame is applied in the order 1..9, 0, so
// the last of those hit is the scheme that stays.
void SchemeKeys() {
  for (int digit : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    if (KeyHit(kKey0 + digit) != 0) SwitchColor(SchemeForDigit(digit));
  }
}

}  // namespace

int MenuLogic() {
  demoMode = 0;
  NetPlayAlone(false);  // any match of this copy's own is over

  // Only a match start resets the count: clicks and keys in the menu do not.
  ++demoCount;
  // The computer never takes the screen from a player who waits for the other.
  if (demoCount > kAttractWait && !NetConnected()) {
    demoMode = 1;
    InitGame(0, 0);
  }

  if (mHit != 0) MenuClick();
  if (int64_t seed; gameOn == 0 && NetTakeMatchStart(seed)) StartNetworkedMatch(seed);

  // A match started above has flushed the keys, so these find nothing then.
  if (KeyHit(kKeyEscape) != 0) End();
  // Enter is consumed even while the screen turns, so it is not kept for later.
  if (KeyHit(kKeyEnter) != 0 && ScreenAtRest()) StartFlip();

  MusicStep();
  SchemeKeys();

  if (credAlpha < 1.0f) credAlpha += 0.01f;
  return 0;
}

void DrawMenu() {
  // Every match start releases the picture, so it is loaded again on return.
  if (!imgMenu) {
    imgMenu = LoadAnimImage(EmbeddedUrl("menu.png"), 184, 230, 0, 3, 0);
    MidHandleImage(imgMenu);
  }
  SetAlpha(credAlpha);
  // Panel and plates first, then the figures in the two team colours over them.
  for (int i = 2; i >= 0; --i) {
    SetPaletteColor(i);
    DrawImage(imgMenu, 200.0f, 200.0f, i);
  }
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
}
