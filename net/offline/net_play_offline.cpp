// The game's view of network play in a build with no transport (the page): no
// session is ever installed, so every call answers as a game alone does, and
// the answers are constants the build can fold into the game's code. The
// desktop's view (net/net_play.cpp) answers the same until it is connected.
#include "net/net_play.h"

namespace platform {

bool NetConnected() { return false; }
int NetLocalSlot() { return 0; }
bool NetRequestMatch() { return false; }
void NetPlayAlone(bool /*alone*/) {}
bool NetTakeMatchStart(int64_t& /*seed*/) { return false; }
bool NetInMatch() { return false; }
NetStep NetBeginFrame(bool /*localOnTurn*/, bool /*viewAtRest*/) { return NetStep::kEnded; }
bool NetHashDue() { return false; }
bool NetFrameHeldAhead() { return false; }
bool NetEndFrame(bool /*goesOn*/, std::optional<uint32_t> /*hash*/) { return false; }
void NetLeaveMatch() {}
bool NetInputIsRemote() { return false; }
bool NetSenderViewAtRest() { return true; }

}  // namespace platform
