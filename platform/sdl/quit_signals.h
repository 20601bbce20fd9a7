#pragma once
// SIGINT and SIGTERM ask the game to end. Unlike a closed window, whose request the
// intro may take for itself and the program then carries on, a signal means the
// process is wanted gone: once one has arrived, every termination query says so,
// so it ends after the frame whatever it is doing. A second signal ends the
// process the hard way, for a game that has stopped answering. A write to a
// connection whose other end has gone (the X server shut down mid-frame) is an
// error for the writer to see, not a signal that kills the game unannounced.
namespace platform::sdl {

void InstallQuitSignalHandlers();
bool QuitSignalReceived();

}  // namespace platform::sdl
