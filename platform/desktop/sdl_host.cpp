// The desktop's side of the SDL backend (platform/sdl/sdl_host.h is the contract).
#include "platform/sdl/sdl_host.h"

#include "platform/sdl/mixer_library.h"

namespace platform::sdl::host {

// A first play waits for its worker, which the first frame let go long before.
const bool kWaitForSamples = true;

std::FILE* NoSoundReport() { return stderr; }

// The picture is up; the mixer's libraries can load while the intro plays.
void FirstFrameShown(SdlAudio& /*audio*/) { StartLoadingMixer(); }

void FitDesktopMode(SDL_DisplayMode& /*mode*/) {}

const Uint32 kWindowFlags =
    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
bool WindowBounds(SDL_Rect& bounds) { return SDL_GetDisplayBounds(0, &bounds) == 0; }

void CannotDraw() {}

bool SwapsWait() { return SDL_GL_SetSwapInterval(1) == 0; }

// The passes wait for their frames themselves.
void RunFrames(bool (*pass)()) {
  while (pass()) {
  }
}
void NextPassNotBefore(int64_t /*ns*/) {}

void Ended(int /*status*/) {}

bool CoarsePrimaryPointer() { return false; }
void TakeSurroundingsInput(InputState& /*input*/) {}

}  // namespace platform::sdl::host
