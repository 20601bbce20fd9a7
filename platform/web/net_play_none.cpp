// A page has no network play (no UDP, no command line to ask for it), so no
// session is ever installed: the layer's network calls answer as an unconnected
// desktop game does, without linking the session and its codec into the page.
#include "net/net_play.h"
#include "net/play_state.h"

namespace platform {

void InstallNetSession(std::shared_ptr<net::Session> /*session*/) {}
void ServiceNet() {}
net::InputRecord* MatchInput() { return nullptr; }
bool NetTicks(int& /*ticks*/) { return false; }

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
