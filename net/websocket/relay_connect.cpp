// Playing through the relay: asking for a room or joining one, the waits
// before the game starts, then the same session as direct play over the
// relay's WebSocket.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/net_lobby.h"
#include "net/net_setup.h"
#include "net/net_status.h"
#include "net/session.h"
#include "net/session_play.h"
#include "net/websocket/relay_link.h"
#include "net/websocket/websocket_transport.h"
#include "platform/backend.h"

#ifndef ANTIPODES_RELAY_URL
#error "the build names the default relay (the CMake setting ANTIPODES_RELAY_URL)"
#endif

namespace platform {
namespace {

// The relay pairs the seats; the sessions' handshake then goes over TCP, one
// round trip, unless the relay or the other copy has stalled.
constexpr int64_t kHandshakeNs = 15000000000;
constexpr const char* kRelayVariable = "ANTIPODES_RELAY_URL";

void Say(FILE* to, const std::string& line) {
  std::fprintf(to, "%s%s\n", to == stderr ? "antipodes: " : "", line.c_str());
  std::fflush(to);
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

// Says how the link to the relay ended, on the terminal and the screen, once.
void SayClosed(const std::string& why) {
  Say(stderr, why);
  SetNetStatus(NetStatusKind::kEnded, why);
}

// One seat at the relay as the game runs: the room asked for or joined, the
// sessions' handshake once the relay has paired the seats, then the session
// alone. The host's seat makes a new room when its partner has left, so the
// next player can join by a new link; a joiner's seat ends with its room.
class RoomLobby final : public NetLobby {
 public:
  RoomLobby(net::Role role, net::RelayUrl relay, std::string shown, std::string caFile,
            std::string code)
      : role_(role),
        relay_(std::move(relay)),
        shown_(std::move(shown)),
        caFile_(std::move(caFile)),
        code_(std::move(code)) {}

  // Opens the seat; false (said why) when the address or certificates are unusable.
  bool Open() {
    std::string error;
    transport_ = role_ == net::Role::kHost
                     ? net::WebSocketTransport::CreateRoom(relay_, {caFile_}, error)
                     : net::WebSocketTransport::JoinRoom(relay_, code_, {caFile_}, error);
    if (!transport_) {
      SayClosed(error);
      return false;
    }
    told_ = false;
    session_.reset();
    pairedAt_ = -1;
    if (role_ == net::Role::kHost) {
      Say(stdout, "Asking the relay at " + shown_ + " for a room...");
      SetNetStatus(NetStatusKind::kConnecting, "connecting to " + shown_);
    } else {
      Say(stdout, "Joining room " + net::FormatRoomCode(code_) + "...");
      SetNetStatus(NetStatusKind::kConnecting, "connecting to room " + net::FormatRoomCode(code_));
    }
    return true;
  }

  void Pass(int64_t now) override {
    net::WebSocketTransport& t = *transport_;
    t.Service();
    if (role_ == net::Role::kHost && !told_ && !t.RoomCode().empty()) TellRoom();
    if (t.state() == net::WebSocketTransport::State::kPaired && !session_) Meet(now);
    if (session_ && session_->Connected() && !announced_) {
      announced_ = true;
      Say(stdout, role_ == net::Role::kHost ? "A player has joined the room." : "Joined the room.");
      SetNetStatus(NetStatusKind::kConnected, "connected");
    }
    if (session_ && !announced_ && now - pairedAt_ > kHandshakeNs) {
      const std::string why = "the other player's copy did not answer as Antipodes";
      Say(stderr, why);
      return End(why);
    }
    const bool over = t.Closed() || (session_ && (session_->link() == net::Link::kRefused ||
                                                  session_->link() == net::Link::kGone));
    if (!over) return;
    // The session has said why when it was its own doing; else the relay's words.
    const bool partnerLeft = t.RelayReason() == net::RelayClose::kOtherLeft ||
                             (session_ && session_->link() == net::Link::kGone && !t.Closed());
    // A session still connected sees the link closed on this frame's service
    // and tells it then (its notice): said here too, the line came twice.
    std::string why = t.Closed() ? t.CloseReason() : std::string();
    if (session_ && announced_ && CurrentNetStatus().kind == NetStatusKind::kEnded)
      why = CurrentNetStatus().text;  // the session's notice, already told
    else if (!why.empty() && !(session_ && session_->Connected()))
      Say(stderr, why);
    if (why.empty()) why = "the other player has left";
    if (role_ == net::Role::kHost && announced_ && partnerLeft) {
      // A new room for the next player: the old one ended with its seat. A
      // match the old session ran ends on the game's next frame, as any lost
      // link ends it (InstallNetSession sees to that).
      InstallNetSession(nullptr);
      announced_ = false;
      leftWords_ = why;
      if (!Open()) return End(why);
      return;
    }
    End(why);
  }

 private:
  void TellRoom() {
    told_ = true;
    const std::string code = transport_->RoomCode();
    const std::string link = net::RoomLink(relay_, code);
    Say(stdout, "Antipodes is waiting for a player in room " + net::FormatRoomCode(code) + ".");
    if (!link.empty()) Say(stdout, "Room link: " + link);
    // A private authority is the other player's to name as well (a copy of the file).
    Say(stdout, "The other player opens the link in a browser, or runs: antipodes --join " +
                    (link.empty() ? net::FormatRoomCode(code) + " --relay " + shown_ : link) +
                    (caFile_.empty() ? "" : " --relay-ca " + caFile_));
    SetNetStatus(NetStatusKind::kWaiting,
                 leftWords_.empty() ? "waiting for the other player"
                                    : leftWords_ + ": waiting for another player",
                 net::FormatRoomCode(code));
  }

  // The relay has paired the seats: the sessions' handshake over the link.
  void Meet(int64_t now) {
    const std::string code = role_ == net::Role::kHost ? transport_->RoomCode() : code_;
    session_ = std::make_shared<net::Session>(role_, code, transport_);
    pairedAt_ = now;
    InstallNetSession(session_);
  }

  // Back to local play, the last words left on the screen.
  void End(const std::string& why) {
    InstallNetSession(nullptr);
    InstallNetLobby(nullptr);
    SetNetStatus(NetStatusKind::kEnded, why);
  }

  net::Role role_;
  net::RelayUrl relay_;
  std::string shown_, caFile_, code_;
  std::shared_ptr<net::WebSocketTransport> transport_;
  std::shared_ptr<net::Session> session_;
  bool told_ = false;       // the room's code and link were told
  bool announced_ = false;  // the partner's arrival was told
  int64_t pairedAt_ = -1;
  std::string leftWords_;  // why the last partner went, shown while the next is awaited
};

int StartRoom(net::Role role, const net::RelayUrl& relay, const std::string& shown,
              const std::string& caFile, const std::string& code) {
  auto lobby = std::make_shared<RoomLobby>(role, relay, shown, caFile, code);
  if (!lobby->Open()) return 2;
  InstallNetLobby(lobby);
  return 0;
}

}  // namespace

int HostOnlineGame(const std::string& relayUrl, const std::string& caFile) {
  std::string shown;
  const std::optional<net::RelayUrl> relay = ChooseRelay(relayUrl, shown);
  if (!relay) return 2;
  return StartRoom(net::Role::kHost, *relay, shown, caFile, {});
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
  return StartRoom(net::Role::kJoiner, *relay, shown, caFile, invite->code);
}

}  // namespace platform
