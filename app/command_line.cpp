#include "app/command_line.h"

#include <cctype>

#include "app/shown_argument.h"

namespace {

// A decimal port 0..65535 (0 on the host: any free port).
bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

// An IPv6 literal, bracketed ([::1], [::1]:35140) or bare (::1, fe80::1%eth0):
// anything that opens with a bracket or has more than one colon, which no IPv4
// address, host name or port has.
bool LooksLikeIpv6(const std::string& text) {
  const size_t colon = text.find(':');
  return text.starts_with('[') ||
         (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos);
}

// A name or address a resolver could look up: at most 253 characters (the longest
// name DNS carries), every one printable ASCII.
bool PlausibleHost(const std::string& host) {
  if (host.size() > 253) return false;
  for (char c : host)
    if (c <= ' ' || c > '~') return false;
  return true;
}

CommandLine Wrong(std::string why) {
  CommandLine c;
  c.mode = CommandLine::Mode::kWrong;
  c.wrong = std::move(why);
  return c;
}

// The words after --online or --join: the relay's options (each at most once,
// with a value) and the rest in order. False, with `c` made wrong, on a fault.
bool ReadRelayOptions(const std::vector<std::string>& args, CommandLine& c,
                      std::vector<std::string>& rest) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string* value = a == "--relay" ? &c.relay : a == "--relay-ca" ? &c.relayCa : nullptr;
    if (!value) {
      if (a.size() > 1 && a[0] == '-') {
        c = Wrong("unknown argument: " + a);
        return false;
      }
      rest.push_back(a);
      continue;
    }
    if (i + 1 == args.size() || args[i + 1].empty()) {
      c = Wrong(a + " needs a value");
      return false;
    }
    if (!value->empty()) {
      c = Wrong(a + " given twice");
      return false;
    }
    *value = args[++i];
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, int defaultPort) {
  CommandLine c;
  c.port = defaultPort;
  if (args.empty()) return c;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    if (args.size() > 1) return Wrong(first + " takes no value: " + ShownArgument(args[1]));
    c.mode = CommandLine::Mode::kHelp;
    return c;
  }
  if (first == "--host") {
    if (args.size() > 2) return Wrong("too many arguments");
    if (args.size() == 2 && LooksLikeIpv6(args[1])) return Wrong(kNoIpv6);
    if (args.size() == 2 && !ParsePort(args[1], c.port))
      return Wrong("not a port: " + ShownArgument(args[1]));
    c.mode = CommandLine::Mode::kHost;
    return c;
  }
  if (first == "--online") {
    std::vector<std::string> rest;
    if (!ReadRelayOptions(args, c, rest)) return c;
    if (rest.size() > 1) return Wrong("too many arguments");
    if (rest.size() == 1 && !c.relay.empty()) return Wrong("the relay is named twice");
    if (rest.size() == 1) c.relay = rest[0];
    c.mode = CommandLine::Mode::kOnline;
    return c;
  }
  if (first == "--join") {
    std::vector<std::string> rest;
    if (!ReadRelayOptions(args, c, rest)) return c;
    if (rest.size() == 1) {
      c.invitation = rest[0];
      c.mode = CommandLine::Mode::kJoinRoom;
      return c;
    }
    if (rest.size() != 2)
      return Wrong("--join needs a room's link or code, or the host and the join code");
    if (!c.relay.empty() || !c.relayCa.empty())
      return Wrong("--relay and --relay-ca go with a room, not a host");
    const std::string& where = rest[0];
    if (LooksLikeIpv6(where)) return Wrong(kNoIpv6);
    const size_t colon = where.rfind(':');
    c.host = where.substr(0, colon);
    if (colon != std::string::npos && (!ParsePort(where.substr(colon + 1), c.port) || c.port == 0))
      return Wrong("not a port: " + ShownArgument(where.substr(colon + 1)));
    if (c.host.empty()) return Wrong("no host given");
    if (!PlausibleHost(c.host)) return Wrong("not a host name: " + ShownArgument(c.host));
    for (char ch : rest[1])
      c.code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    c.mode = CommandLine::Mode::kJoin;
    return c;
  }
  return Wrong("unknown argument: " + ShownArgument(first));
}
