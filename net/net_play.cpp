// The game's view of network play: the installed game's answers, or, before a
// connection, those of a game alone (a build with no transport answers so
// always: net/offline/net_play_offline.cpp).
#include "net/net_play.h"

#include "net/play.h"

namespace platform {
namespace {
net::Play* Installed() { return net::InstalledPlay().get(); }
}  // namespace

namespace net {
std::shared_ptr<Play>& InstalledPlay() {
  static std::shared_ptr<Play> play;
  return play;
}
}  // namespace net

bool NetConnected() { return Installed() && Installed()->Connected(); }
int NetLocalSlot() { return Installed() ? Installed()->LocalSlot() : 0; }
bool NetRequestMatch() { return Installed() && Installed()->RequestMatch(); }
void NetPlayAlone(bool alone) {
  if (Installed()) Installed()->PlayAlone(alone);
}
bool NetTakeMatchStart(int64_t& seed) { return Installed() && Installed()->TakeMatchStart(seed); }
bool NetInMatch() { return Installed() && Installed()->InMatch(); }
NetStep NetBeginFrame(bool localOnTurn, bool viewAtRest) {
  return Installed() ? Installed()->BeginFrame(localOnTurn, viewAtRest) : NetStep::kEnded;
}
bool NetHashDue() { return Installed() && Installed()->HashDue(); }
bool NetFrameHeldAhead() { return Installed() && Installed()->FrameHeldAhead(); }
bool NetEndFrame(bool goesOn, std::optional<uint32_t> hash) {
  return Installed() && Installed()->EndFrame(goesOn, hash);
}
void NetLeaveMatch() {
  if (Installed()) Installed()->Leave();
}
bool NetInputIsRemote() { return Installed() && Installed()->InputIsRemote(); }
bool NetSenderViewAtRest() { return !Installed() || Installed()->SenderViewAtRest(); }

}  // namespace platform
