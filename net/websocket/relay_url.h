#pragma once
// Where the relay is: the address a player names or a link carries.
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// ws://HOST[:PORT][/PREFIX] or wss://...; the prefix defaults to /relay.
struct RelayUrl {
  bool tls = false;
  std::string host, port, prefix;
};
// The relay's address, or nothing with the reason in `error`.
std::optional<RelayUrl> ParseRelayUrl(std::string_view url, std::string& error);

}  // namespace platform::net
