// Online play as the page's controls ask for it (web/online.js calls these):
// a room made or joined at the relay, the session over it installed at once, so
// the host waits at its menu and both menus connect when the other seat comes.
// The page asks for the state between frames and shows it in words; leaving, or
// a link that has ended, takes the game back to local play.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "net/net_status.h"
#include "net/session.h"
#include "net/session_play.h"
#include "net/web/page_socket.h"

namespace platform {
namespace {

// What the page shows; the numbers are web/online.js's.
enum class OnlineState { kNone = 0, kConnecting = 1, kWaiting = 2, kConnected = 3, kEnded = 4 };

struct Online {
  std::shared_ptr<net::PageSocket> socket;
  std::shared_ptr<net::Session> session;
  bool wasConnected = false;
  std::string words;  // why it ended, or why it could not start
  std::string text;   // the last answer handed to the page, kept alive for it
};
// One room at a time, the page's. The page never ends its runtime (the browser
// closes the socket with the page), so nothing here is torn down at exit.
Online& TheRoom() {
  static Online online;
  return online;
}

void Leave() {
  Online& o = TheRoom();
  InstallNetSession(nullptr);
  o.session.reset();
  o.socket.reset();
  o.wasConnected = false;
}

int Start(std::shared_ptr<net::PageSocket> socket, const std::string& error) {
  Online& o = TheRoom();
  if (!socket) {
    o.words = error;
    return 1;
  }
  o.words.clear();
  o.socket = std::move(socket);
  SetNetStatus(NetStatusKind::kConnecting, "connecting to the relay");
  return 0;
}

}  // namespace
}  // namespace platform

using platform::Online;
using platform::OnlineState;
using platform::TheRoom;

extern "C" {

// Asks `relay` (ws(s)://HOST[:PORT]PREFIX) for a new room. 0 when asked; 1
// with the reason in antipodes_online_words().
EMSCRIPTEN_KEEPALIVE int antipodes_online_create(const char* relay) {
  platform::Leave();
  std::string error;
  return platform::Start(platform::net::PageSocket::CreateRoom(relay ? relay : "", error), error);
}

// Joins room `code` (as typed or from a link) at `relay`.
EMSCRIPTEN_KEEPALIVE int antipodes_online_join(const char* relay, const char* code) {
  platform::Leave();
  std::string error;
  const std::optional<std::string> room = platform::net::ParseRoomCode(code ? code : "");
  if (!room) {
    TheRoom().words = "that is not a room code";
    return 1;
  }
  auto socket = platform::net::PageSocket::JoinRoom(relay ? relay : "", *room, error);
  if (platform::Start(socket, error) != 0) return 1;
  // A room's code is the session's join code.
  TheRoom().session =
      std::make_shared<platform::net::Session>(platform::net::Role::kJoiner, *room, socket);
  platform::InstallNetSession(TheRoom().session);
  return 0;
}

// Where the room stands now; called by the page between frames.
EMSCRIPTEN_KEEPALIVE int antipodes_online_state() {
  Online& o = TheRoom();
  if (!o.socket)
    return static_cast<int>(o.words.empty() ? OnlineState::kNone : OnlineState::kEnded);
  // The creator's session begins once the relay has named the room.
  if (!o.session && !o.socket->RoomCode().empty()) {
    o.session = std::make_shared<platform::net::Session>(platform::net::Role::kHost,
                                                         o.socket->RoomCode(), o.socket);
    platform::InstallNetSession(o.session);
    platform::SetNetStatus(platform::NetStatusKind::kWaiting, "waiting for the other player",
                           platform::net::FormatRoomCode(o.socket->RoomCode()));
  }
  const platform::net::Link link = o.session ? o.session->link() : platform::net::Link::kHandshake;
  if (o.socket->Closed() || link == platform::net::Link::kRefused ||
      link == platform::net::Link::kGone) {
    const platform::NetStatus& status = platform::CurrentNetStatus();
    if (o.wasConnected && status.kind == platform::NetStatusKind::kEnded)
      o.words = status.text;
    else
      o.words = o.socket->CloseReason();
    if (o.words.empty()) o.words = "the other player has left";
    std::fprintf(stderr, "antipodes: %s\n", o.words.c_str());
    platform::SetNetStatus(platform::NetStatusKind::kEnded, o.words);
    platform::Leave();
    return static_cast<int>(OnlineState::kEnded);
  }
  if (link == platform::net::Link::kConnected) {
    if (!o.wasConnected) platform::SetNetStatus(platform::NetStatusKind::kConnected, "connected");
    o.wasConnected = true;
    return static_cast<int>(OnlineState::kConnected);
  }
  if (!o.socket->RoomCode().empty() && o.session && o.session->role() == platform::net::Role::kHost)
    return static_cast<int>(OnlineState::kWaiting);
  return static_cast<int>(OnlineState::kConnecting);
}

// The room's code (empty before the relay has made it).
EMSCRIPTEN_KEEPALIVE const char* antipodes_online_room() {
  Online& o = TheRoom();
  o.text = o.socket ? o.socket->RoomCode() : std::string();
  return o.text.c_str();
}

// Why the room ended or could not start, in the player's words.
EMSCRIPTEN_KEEPALIVE const char* antipodes_online_words() { return TheRoom().words.c_str(); }

// The player leaves the room: back to local play.
EMSCRIPTEN_KEEPALIVE void antipodes_online_leave() {
  platform::Leave();
  TheRoom().words.clear();
  platform::ClearNetStatus();
}

// "FRAME HASH" of the latest state hash of the networked match, for tests.
EMSCRIPTEN_KEEPALIVE const char* antipodes_online_check() {
  Online& o = TheRoom();
  const auto [frame, hash] =
      o.session ? o.session->LastCheck() : std::pair<uint32_t, uint32_t>{0, 0};
  o.text = std::to_string(frame) + " " + std::to_string(hash);
  return o.text.c_str();
}

}  // extern "C"
