#pragma once
// An X request the display refuses is an error event, not a lost display: a
// present that races a resize can send Mesa's software renderer's picture to a
// window that has just shrunk (BadValue in MIT-SHM's PutImage), and the next
// frame, sized anew, is fine. Xlib's default handler ends the program on any
// such error. With this one the game says so once on stderr, counts the rest
// and plays on at the size it last knew; a lost display still ends it
// (display_loss.h).
namespace platform::sdl {

// Takes over Xlib's handler for refused requests if SDL's video runs on X11; call
// it once SDL's video has started. Does nothing on other video drivers.
void PlayOnThroughXErrors();
// The refused requests seen so far.
long XErrorCount();

}  // namespace platform::sdl
