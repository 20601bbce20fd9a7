#include "platform/sdl/quit_signals.h"

#include <csignal>

namespace platform::sdl {
namespace {
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int) { quitSignal = 1; }
}  // namespace

void InstallQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the second signal gets the default action and ends the process.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Xlib then meets the closed socket as an error and the display's loss is told
  // (display_loss.h) instead of the process ending by SIGPIPE with status 141.
  std::signal(SIGPIPE, SIG_IGN);
}

bool QuitSignalReceived() { return quitSignal != 0; }

}  // namespace platform::sdl
