#pragma once
// A room as one player passes it to the other: a link or the bare code.
//
// The link is the page's own address with the room in its fragment,
// http(s)://HOST[:PORT]/#room=CODE: the page is served at its relay's origin,
// its relay at /relay there, so the same link opens the page in a browser and
// tells a desktop both the relay (ws(s)://HOST[:PORT]/relay) and the room.
#include <optional>
#include <string>
#include <string_view>

#include "net/websocket/websocket_transport.h"

namespace platform::net {

inline constexpr std::string_view kRoomFragment = "room=";
inline constexpr size_t kMaxInviteChars = 512;

struct RoomInvite {
  std::optional<RelayUrl> relay;  // a link names its relay; a bare code does not
  std::string code;               // kRoomCodeChars characters of kCrockfordDigits
};
// What a player typed or pasted, or nothing with the reason in `error`.
std::optional<RoomInvite> ParseRoomInvite(std::string_view text, std::string& error);
// The link to room `code` at `relay`; empty when no page can lead there (a relay
// at another path than the page's default).
std::string RoomLink(const RelayUrl& relay, std::string_view code);

}  // namespace platform::net
