// A page gets no signals: it ends when its tab closes (platform/sdl/quit_signals.h
// is the contract).
#include "platform/sdl/quit_signals.h"

namespace platform::sdl {

void InstallQuitSignalHandlers() {}
bool QuitSignalReceived() { return false; }

}  // namespace platform::sdl
