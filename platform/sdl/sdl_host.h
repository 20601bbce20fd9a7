#pragma once
// Where the SDL backend's two builds differ: the desktop program
// (platform/desktop/sdl_host.cpp) and the browser page (platform/web/sdl_host.cpp).
// Each build's folder defines these; the rest of the backend is the same in both.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>

namespace platform {
struct InputState;
}

namespace platform::sdl {

class SdlAudio;

namespace host {

// Whether a sound's first play may wait for its samples to be decoded. Not in a
// page, where its file may still be on its way to this very thread.
extern const bool kWaitForSamples;
// Where the line saying that the game plays without sound goes.
std::FILE* NoSoundReport();
// The picture is up: the held-back start of the sound begins.
void FirstFrameShown(SdlAudio& audio);
// The display mode the game fills: the monitor's, or the page's share of the
// browser's window.
void FitDesktopMode(SDL_DisplayMode& mode);
// The window's flags, and the rectangle it is made at.
extern const Uint32 kWindowFlags;
bool WindowBounds(SDL_Rect& bounds);
// There is no OpenGL context for the window: the surroundings are told.
void CannotDraw();
// Asks for swaps that wait for the refresh; whether they do.
bool SwapsWait();
// Calls pass once a frame until it returns false, and holds the next pass back
// until the timer's next tick (platform/backend.h).
void RunFrames(bool (*pass)());
void NextPassNotBefore(int64_t ns);
// The program ends with this status, the backend shut down.
void Ended(int status);
// Whether the pointer most used here is coarse (a touch screen).
bool CoarsePrimaryPointer();
// What the game's surroundings ask of it besides its devices (the page's own
// buttons: the scaling mode, the help labels), added to the frame's input.
void TakeSurroundingsInput(InputState& input);

}  // namespace host
}  // namespace platform::sdl
