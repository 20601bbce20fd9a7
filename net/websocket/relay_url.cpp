/*
 * Splits a relay's address into scheme, host, port and prefix, filling in what was left out, so
 * that a returned RelayUrl has no empty field. The path is cut off first, then the port is taken
 * from what remains and checked as a number. The first fault found ends the parse with its words
 * in `error`.
 */
#include "net/websocket/relay_url.h"

#include <cctype>

#include "net/websocket/relay_protocol.h"

namespace platform::net {

std::optional<RelayUrl> ParseRelayUrl(std::string_view url, std::string& error) {
  RelayUrl r;
  std::string_view rest;
  if (url.substr(0, 5) == "ws://") {
    rest = url.substr(5);
  } else if (url.substr(0, 6) == "wss://") {
    r.tls = true;
    rest = url.substr(6);
  } else {
    error = "the relay's address '" + std::string(url) + "' does not begin with ws:// or wss://";
    return std::nullopt;
  }
  if (url.size() > 512) {
    error = "the relay's address is too long";
    return std::nullopt;
  }
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  for (char c : path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' ||
          c == '.')) {
      error = "the relay's path '" + std::string(path) +
              "' has a character other than letters, digits, / - _ .";
      return std::nullopt;
    }
  r.prefix = path.empty() ? std::string(kDefaultRelayPrefix) : std::string(path);
  std::string_view port;
  // Brackets keep an IPv6 address's colons apart from the port's: "[::1]:8080" gives host "::1"
  // and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "the relay's address has an unclosed [";
      return std::nullopt;
    }
    r.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') {
        error = "the relay's address has something after ]";
        return std::nullopt;
      }
      port = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.rfind(':');
    r.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (r.host.empty()) {
    error = "the relay's address names no host";
    return std::nullopt;
  }
  // Also reached by "host:", whose port is empty after the colon.
  if (port.empty()) port = r.tls ? "443" : "80";
  int p = 0;
  for (char c : port) {
    // Testing p before it grows keeps it from overflowing on a long run of digits: it never passes
    // 655359. The check after the loop catches values like 99999, and 0.
    if (c < '0' || c > '9' || p > 65535) {
      p = -1;
      break;
    }
    p = p * 10 + (c - '0');
  }
  if (p <= 0 || p > 65535) {
    error = "the relay's port '" + std::string(port) + "' is not a number from 1 to 65535";
    return std::nullopt;
  }
  // Written back from the number, so "0443" becomes "443", the form RoomLink compares with the
  // usual port.
  r.port = std::to_string(p);
  return r;
}

}  // namespace platform::net
