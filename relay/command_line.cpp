/*
 * Turns the argument list into a CommandLine, stopping at the first argument it cannot accept with
 * the reason in `error`. ReadCommandLine walks the arguments from left to right, its `value`
 * lambda consuming the one after an option. Number checks the numeric values, and Endpoint splits
 * --listen's into host and port.
 */
#include "relay/command_line.h"

#include <arpa/inet.h>

#include <charconv>

namespace relay {
namespace {

// Nine characters at most keep the value within even a 32-bit long. The check of `end` refuses a
// tail, such as the k of 10k. `out` may be written even when the answer is false.
bool Number(const std::string& s, long min, long max, long& out) {
  if (s.empty() || s.size() > 9) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}

bool Endpoint(const std::string& s, ServerOptions& o, std::string& error) {
  std::string host, port;
  if (!s.empty() && s.front() == '[') {
    const size_t close = s.find(']');
    // For [::1]:80 `close` is 4: the host is the 3 characters from index 1, and the port starts at
    // 6.
    if (close == std::string::npos || close + 1 >= s.size() || s[close + 1] != ':') {
      error = "--listen: '" + s + "' is not [IPV6]:PORT";
      return false;
    }
    host = s.substr(1, close - 1);
    port = s.substr(close + 2);
    in6_addr a6;
    if (inet_pton(AF_INET6, host.c_str(), &a6) != 1) {
      error = "--listen: '" + host + "' is not an IPv6 address";
      return false;
    }
  } else {
    // An unbracketed ::1:80 splits at its last colon into ::1 and 80, and inet_pton then refuses
    // the host as IPv4.
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos) {
      error = "--listen: '" + s + "' has no port (ADDR:PORT)";
      return false;
    }
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    in_addr a4;
    if (inet_pton(AF_INET, host.c_str(), &a4) != 1) {
      error = "--listen: '" + host + "' is not an IPv4 address (names are not looked up)";
      return false;
    }
  }
  long p = 0;
  if (!Number(port, 0, 65535, p)) {
    error = "--listen: the port '" + port + "' is not a number from 0 to 65535";
    return false;
  }
  // Stored only once both parts have passed, so a refused endpoint leaves the options as they
  // were.
  o.address = host;
  o.port = static_cast<uint16_t>(p);
  return true;
}

}  // namespace

std::optional<CommandLine> ReadCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
  CommandLine c;
  bool listenSeen = false, maxSeen = false, waitSeen = false, threadsSeen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. Whatever follows
      // is taken: in "--listen --help" the value is --help, which Endpoint refuses.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--listen") {
      // The comma operator sets the message first, then returns nullopt.
      if (listenSeen) return error = "--listen given twice", std::nullopt;
      listenSeen = true;
      if (!value(v) || !Endpoint(v, c.server, error)) return std::nullopt;
    } else if (a == "--trust-proxy") {
      c.server.trustProxy = true;
    } else if (a == "--threads") {
      if (threadsSeen) return error = "--threads given twice", std::nullopt;
      threadsSeen = true;
      long n = 0;
      if (!value(v)) return std::nullopt;
      if (!Number(v, 1, kMaxThreads, n))
        return error = "--threads: '" + v + "' is not a number from 1 to " +
                       std::to_string(kMaxThreads),
               std::nullopt;
      c.server.threads = static_cast<int>(n);
    } else if (a == "--max-connections") {
      if (maxSeen) return error = "--max-connections given twice", std::nullopt;
      maxSeen = true;
      long n = 0;
      if (!value(v)) return std::nullopt;
      if (!Number(v, 2, 1000000, n))
        return error = "--max-connections: '" + v + "' is not a number from 2 to 1000000",
               std::nullopt;
      c.server.limits.maxConnections = static_cast<size_t>(n);
      // Only ever raises the bound: 50000 connections make it 200000 addresses, while 1000 leave
      // the default 80000.
      c.server.limits.maxAddresses =
          std::max(c.server.limits.maxAddresses, 4 * c.server.limits.maxConnections);
    } else if (a == "--room-wait") {
      if (waitSeen) return error = "--room-wait given twice", std::nullopt;
      waitSeen = true;
      long seconds = 0;
      if (!value(v)) return std::nullopt;
      if (!Number(v, kMinRoomWaitSeconds, kMaxRoomWaitSeconds, seconds))
        return error = "--room-wait: '" + v + "' is not a number of seconds from " +
                       std::to_string(kMinRoomWaitSeconds) + " to " +
                       std::to_string(kMaxRoomWaitSeconds),
               std::nullopt;
      // At most 86400 * 1000 = 86400000, which fits a 32-bit long.
      c.server.limits.waitForJoinMs = seconds * 1000;
    } else {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  return c;
}

}  // namespace relay
