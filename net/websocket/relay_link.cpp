#include "net/websocket/relay_link.h"

#include <cctype>

#include "net/packet.h"

namespace platform::net {

// The session's Hello carries the room's code as the join code: the two
// descriptions of it must be one.
static_assert(kRoomCodeChars == kRoomCodeLength);
static_assert(kCrockfordDigits == kRoomCodeAlphabet);

namespace {

std::string Shown(std::string_view text) {
  std::string shown(1, '\'');
  shown.append(text.substr(0, 64)).append(text.size() > 64 ? "...'" : "'");
  return shown;
}

}  // namespace

std::optional<RoomInvite> ParseRoomInvite(std::string_view text, std::string& error) {
  if (text.size() > kMaxInviteChars) {
    error = "the room's link is too long";
    return std::nullopt;
  }
  RoomInvite invite;
  std::string_view rest;
  bool tls = false;
  if (text.substr(0, 7) == "http://") {
    rest = text.substr(7);
  } else if (text.substr(0, 8) == "https://") {
    rest = text.substr(8);
    tls = true;
  } else {
    if (auto code = ParseRoomCode(text)) {
      invite.code = *code;
      return invite;
    }
    error = Shown(text) +
            " is neither a room code (ten letters and digits) nor a link http(s)://HOST/#room=CODE";
    return std::nullopt;
  }
  const size_t hash = rest.find('#');
  if (hash == std::string_view::npos) {
    error = "the link " + Shown(text) + " names no room (#room=CODE at its end)";
    return std::nullopt;
  }
  // Host and port end at the first /, ? or #, so "host:8080/x#room=..." gives "host:8080". The
  // link's path is dropped: the relay is taken to be at kDefaultRelayPrefix.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // ParseRelayUrl does not check the host's characters, so an @ or % has to be stopped here.
  for (char c : authority)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
          c == '[' || c == ']')) {
      error = "the link " + Shown(text) +
              " has a character other than letters, digits, . - : [ ] in its host";
      return std::nullopt;
    }
  // The fragment's parameters, & between them: room= is the one read.
  std::string_view fragment = rest.substr(hash + 1);
  std::optional<std::string> code;
  // The last room= wins, even a malformed one: ParseRoomCode then gives nothing, which clears a
  // good code read before it.
  while (!fragment.empty()) {
    const size_t amp = fragment.find('&');
    const std::string_view part = fragment.substr(0, amp);
    if (part.substr(0, kRoomFragment.size()) == kRoomFragment)
      code = ParseRoomCode(part.substr(kRoomFragment.size()));
    fragment = amp == std::string_view::npos ? std::string_view() : fragment.substr(amp + 1);
  }
  if (!code) {
    error = "the link " + Shown(text) + " names no room code (#room= and ten letters and digits)";
    return std::nullopt;
  }
  std::string why;
  invite.relay = ParseRelayUrl(
      (tls ? "wss://" : "ws://") + std::string(authority) + std::string(kDefaultRelayPrefix), why);
  if (!invite.relay) {
    error = "the link " + Shown(text) + ": " + why;
    return std::nullopt;
  }
  invite.code = *code;
  return invite;
}

std::string RoomLink(const RelayUrl& relay, std::string_view code) {
  // A link cannot carry a prefix, and ParseRoomInvite would assume the default one.
  if (relay.prefix != kDefaultRelayPrefix) return {};
  const bool usualPort = relay.port == (relay.tls ? "443" : "80");
  // ParseRelayUrl keeps an IPv6 host without its brackets; they go back on so that its colons are
  // not read as a port's.
  const bool ipv6 = relay.host.find(':') != std::string::npos;
  std::string link = relay.tls ? "https://" : "http://";
  link.append(ipv6 ? "[" : "").append(relay.host).append(ipv6 ? "]" : "");
  if (!usualPort) link.append(":").append(relay.port);
  return link.append("/#").append(kRoomFragment).append(code);
}

}  // namespace platform::net
