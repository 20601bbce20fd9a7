// Playing through the relay: asking for a room or joining one, the waits
// before the game starts, then the same session as direct play over the
// relay's WebSocket.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/net_setup.h"
#include "net/session.h"
#include "net/session_play.h"
#include "net/websocket/relay_link.h"
#include "net/websocket/websocket_transport.h"
#include "platform/backend.h"
#include "platform/input/input_state.h"

#ifndef ANTIPODES_RELAY_URL
#error "the build names the default relay (the CMake setting ANTIPODES_RELAY_URL)"
#endif

namespace platform {
namespace {

// The relay pairs the seats; the sessions' handshake then goes over TCP, one
// round trip, unless the relay or the other copy has stalled.
constexpr int64_t kHandshakeNs = 15000000000;
// Each pass of a wait: the transport runs this long at most, or until
// something arrives; the quit check comes between passes.
constexpr int kWaitMs = 50;
constexpr const char* kRelayVariable = "ANTIPODES_RELAY_URL";

void Say(FILE* to, const std::string& line) {
  std::fprintf(to, "%s%s\n", to == stderr ? "antipodes: " : "", line.c_str());
  std::fflush(to);
}

void PrintNotices(net::Session& s) {
  for (const std::string& line : s.TakeNotices()) Say(stderr, line);
}

// The relay to use: the one named, the environment's, or the build's.
std::optional<net::RelayUrl> ChooseRelay(const std::string& named, std::string& shown) {
  shown = named;
  if (shown.empty()) {
    const char* env = std::getenv(kRelayVariable);
    shown = env && *env ? env : ANTIPODES_RELAY_URL;
  }
  std::string error;
  std::optional<net::RelayUrl> relay = net::ParseRelayUrl(shown, error);
  if (!relay)
    Say(stderr, error + (named.empty() ? std::string(" (from ") + kRelayVariable + ")" : ""));
  return relay;
}

// Waits until the relay has paired the room's two seats; false (said why)
// when it closed first. `onOpen` runs on each pass while the room waits.
template <class OnPass>
bool WaitForPartner(net::WebSocketTransport& t, OnPass onPass) {
  while (t.state() != net::WebSocketTransport::State::kPaired) {
    EndIfQuitRequested();
    if (t.Closed()) {
      Say(stderr, t.CloseReason());
      return false;
    }
    onPass();
    t.Wait(kWaitMs);
  }
  return true;
}

// The sessions' handshake over the paired link, then network play installed.
int Meet(net::Role role, const std::string& code,
         const std::shared_ptr<net::WebSocketTransport>& t) {
  auto session = std::make_shared<net::Session>(role, code, t);
  const int64_t start = CurrentBackend().NowNs();
  while (session->link() == net::Link::kHandshake &&
         CurrentBackend().NowNs() - start < kHandshakeNs) {
    EndIfQuitRequested();
    session->Service(CurrentBackend().NowNs());
    if (t->Closed()) break;
    t->Wait(kWaitMs);
  }
  PrintNotices(*session);
  if (session->link() != net::Link::kConnected) {
    Say(stderr,
        t->Closed() ? t->CloseReason() : "the other player's copy did not answer as Antipodes");
    return 1;
  }
  Say(stdout, role == net::Role::kHost ? "A player has joined the room." : "Joined the room.");
  InstallNetSession(session);
  return 0;
}

}  // namespace

int HostOnlineGame(const std::string& relayUrl, const std::string& caFile) {
  std::string shown, error;
  const std::optional<net::RelayUrl> relay = ChooseRelay(relayUrl, shown);
  if (!relay) return 2;
  std::shared_ptr<net::WebSocketTransport> t =
      net::WebSocketTransport::CreateRoom(*relay, {caFile}, error);
  if (!t) {
    Say(stderr, error);
    return 2;
  }
  Say(stdout, "Asking the relay at " + shown + " for a room...");
  bool told = false;
  const bool paired = WaitForPartner(*t, [&] {
    if (told || t->RoomCode().empty()) return;
    told = true;
    const std::string code = t->RoomCode();
    const std::string link = net::RoomLink(*relay, code);
    Say(stdout, "Antipodes is waiting for a player in room " + net::FormatRoomCode(code) + ".");
    if (!link.empty()) Say(stdout, "Room link: " + link);
    Say(stdout, "The other player opens the link in a browser, or runs: antipodes --join " +
                    (link.empty() ? net::FormatRoomCode(code) + " --relay " + shown : link));
  });
  if (!paired) return 1;
  return Meet(net::Role::kHost, t->RoomCode(), t);
}

int JoinOnlineGame(const std::string& invitation, const std::string& relayUrl,
                   const std::string& caFile) {
  std::string error;
  const std::optional<net::RoomInvite> invite = net::ParseRoomInvite(invitation, error);
  if (!invite) {
    Say(stderr, error);
    return 2;
  }
  if (invite->relay && !relayUrl.empty()) {
    Say(stderr, "a room's link names its relay: --relay goes only with a bare room code");
    return 2;
  }
  std::string shown;
  std::optional<net::RelayUrl> relay = invite->relay;
  if (!relay) relay = ChooseRelay(relayUrl, shown);
  if (!relay) return 2;
  std::shared_ptr<net::WebSocketTransport> t =
      net::WebSocketTransport::JoinRoom(*relay, invite->code, {caFile}, error);
  if (!t) {
    Say(stderr, error);
    return 2;
  }
  Say(stdout, "Joining room " + net::FormatRoomCode(invite->code) + "...");
  if (!WaitForPartner(*t, [] {})) return 1;
  return Meet(net::Role::kJoiner, invite->code, t);
}

}  // namespace platform
