// The page's side of the SDL backend (platform/sdl/sdl_host.h is the contract).
#include "platform/sdl/sdl_host.h"

#include "platform/sdl/sdl_audio.h"
#include "platform/web/frame_clock.h"
#include "platform/web/page.h"

namespace platform::sdl::host {

// Nothing may wait for a sound's samples: its file may still be on its way to
// this very thread.
const bool kWaitForSamples = false;

// A browser without Web Audio is a page that plays silent, not a fault: the
// page shows the game's error stream as the console's errors.
std::FILE* NoSoundReport() { return stdout; }

// The picture is up; the sound device opens at once. The page made its audio
// context while the code was loading (web/shell.html): that was nearly all of
// the opening, up to some 70 ms that held up an intro frame. A few ms are left.
void FirstFrameShown(SdlAudio& audio) { audio.Open(); }

// The game fills the browser's window, not the monitor it is on.
void FitDesktopMode(SDL_DisplayMode& mode) {
  SDL_Rect page{};
  if (SDL_GetDisplayUsableBounds(0, &page) == 0) {
    mode.w = page.w;
    mode.h = page.h;
  }
}

// The page is the display: the canvas is sized by the page's style to fill the
// browser's window, and follows it when it is resized.
const Uint32 kWindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
bool WindowBounds(SDL_Rect& bounds) { return SDL_GetDisplayUsableBounds(0, &bounds) == 0; }

void CannotDraw() { web::ShowCannotDraw(); }  // the browser gives the canvas no WebGL

// The page shows a frame whenever the game hands control back to the browser;
// there is no swap to wait on, and the pacer keeps the refresh rate.
bool SwapsWait() { return false; }

#if defined(ANTIPODES_WEB_ASYNCIFY)
// The passes wait for their frames themselves, in sleeps that hand the page back.
void RunFrames(bool (*pass)()) {
  while (pass()) {
  }
}
void NextPassNotBefore(int64_t /*ns*/) {}
#else
void RunFrames(bool (*pass)()) { web::RunPassesFromRefresh(pass); }
void NextPassNotBefore(int64_t ns) { web::PassNotBefore(ns); }
#endif

void Ended(int status) { web::ShowEndScreen(status); }  // the page stays, with a way to play again

bool CoarsePrimaryPointer() { return web::PrimaryPointerCoarse(); }
void TakeSurroundingsInput(InputState& input) { web::TakePageInput(input); }

}  // namespace platform::sdl::host
