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
    if (args.size() == 2 && !ParsePort(args[1], c.port)) return Wrong("not a port: " + ShownArgument(args[1]));
    c.mode = CommandLine::Mode::kHost;
    return c;
  }
  if (first == "--join") {
    if (args.size() != 3) return Wrong("--join needs the host and the join code");
    const std::string& where = args[1];
    if (LooksLikeIpv6(where)) return Wrong(kNoIpv6);
    const size_t colon = where.rfind(':');
    c.host = where.substr(0, colon);
    if (colon != std::string::npos &&
        (!ParsePort(where.substr(colon + 1), c.port) || c.port == 0))
      return Wrong("not a port: " + ShownArgument(where.substr(colon + 1)));
    if (c.host.empty()) return Wrong("no host given");
    if (!PlausibleHost(c.host)) return Wrong("not a host name: " + ShownArgument(c.host));
    for (char ch : args[2]) c.code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    c.mode = CommandLine::Mode::kJoin;
    return c;
  }
  return Wrong("unknown argument: " + ShownArgument(first));
}
