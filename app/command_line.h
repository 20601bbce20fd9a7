#pragma once
// The program's arguments: none for the game at one computer, or hosting or
// joining a game between two computers.
#include <string>
#include <vector>

struct CommandLine {
  enum class Mode { kLocal, kHost, kJoin, kHelp, kWrong } mode = Mode::kLocal;
  int port = 0;
  std::string host;  // kJoin: the host's name or address
  std::string code;  // kJoin: the join code, upper case
  std::string wrong; // kWrong: what was wrong
};

inline constexpr const char* kUsage =
    "usage: antipodes [--host [PORT] | --join HOST[:PORT] CODE | --help]\n";

// Direct play goes over ENet, whose addresses are IPv4 only.
inline constexpr const char* kNoIpv6 =
    "IPv6 addresses are not supported by direct play; use an IPv4 address or host name";
// What main says of a join code that cannot be one.
inline constexpr const char* kNotACode =
    "not a join code: a code is six letters and digits, as the host printed it (such as K7QX2M)";

// `args` without the program's name. `defaultPort` stands in for a port not given.
CommandLine ParseCommandLine(const std::vector<std::string>& args, int defaultPort);
