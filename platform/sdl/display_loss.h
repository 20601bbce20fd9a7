#pragma once
// A display that goes away under the game (its X server crashed or was shut down,
// a remote desktop closed) ends the program at once: one line on stderr and exit
// status 1. Xlib's own handler would call exit(), whose handlers then shut SDL
// down through the dead connection, and SDL waits on it for ever.
namespace platform::sdl {

// Takes over Xlib's handler for a lost connection if SDL's video runs on X11, and
// its handler for refused requests, which plays on (platform/desktop/x_errors.h);
// call it once SDL's video has started (that is when SDL loads Xlib). Does
// nothing on other video drivers.
void EndAtOnceIfDisplayLost();

}  // namespace platform::sdl
