// Antipodes: a turn-based artillery duel on both sides of the ground.
#include "app/game.h"
#include "platform/platform.h"
#include "platform/shipped_backend.h"

int main() {
  platform::InstallBackend(platform::MakeShippedBackend());
  const int status = RunGame();
  platform::End();  // restores the desktop and ends with status 0
  return status;
}
