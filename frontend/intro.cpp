#include "frontend/intro.h"

#include "platform/platform.h"
#include "state/globals.h"

using namespace platform;

void StartIntro() {
  imgCredits = LoadImage(EmbeddedUrl("credits.png"), 0);
  MidHandleImage(imgCredits);
}

// No timer exists yet: each pass is one presented frame, paced by the flip.
bool IntroPass() {
  ++demoCount;
  // A typed character or a click cuts the wait short but never the fade: the
  // image always fades out. The mouse is not asked when a character was taken,
  // so its click stays counted for later.
  if (GetChar() != 0 || MouseHit(1) != 0 || demoCount > 180) fade = -1;

  if (fade > 0 && credAlpha < 1.0f) credAlpha += 0.01f;
  if (fade < 0) credAlpha -= 0.01f;

  Cls();
  SetAlpha(credAlpha);
  DrawImage(imgCredits, 200.0f, 200.0f, 0);
  Flip();
  // A quit request taken here ends only the intro: the query clears it. After a
  // full fade-out neither Escape nor the request is asked; both stay pending.
  return !(credAlpha < 0.0f || KeyHit(kKeyEscape) != 0 || AppTerminate());
}

void RunIntro() {
  StartIntro();
  RunFrames(IntroPass);
}
