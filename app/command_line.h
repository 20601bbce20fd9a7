#pragma once
// The program's arguments: none for the game at one computer, or hosting or
// joining a game between two computers, directly or through a relay.
#include <string>
#include <vector>

struct CommandLine {
  enum class Mode {
    kLocal,
    kHost,      // --host [PORT]
    kJoin,      // --join HOST[:PORT] CODE
    kOnline,    // --online [RELAY_URL]: a room at the relay
    kJoinRoom,  // --join CODE_OR_LINK: a room at the relay
    kHelp,
    kWrong,
  } mode = Mode::kLocal;
  int port = 0;
  std::string host;        // kJoin: the host's name or address
  std::string code;        // kJoin: the join code, upper case
  std::string invitation;  // kJoinRoom: the room's link or code, as given
  std::string relay;       // kOnline, kJoinRoom: the relay named (empty: the default)
  std::string relayCa;     // kOnline, kJoinRoom: --relay-ca FILE
  std::string wrong;       // kWrong: what was wrong
};

inline constexpr const char* kUsage =
    "usage: antipodes [--host [PORT] | --join HOST[:PORT] CODE | --help]\n"
    "       antipodes --online [RELAY_URL] [--relay-ca FILE]\n"
    "       antipodes --join ROOM_LINK_OR_CODE [--relay RELAY_URL] [--relay-ca FILE]\n"
    "  RELAY_URL is ws://HOST[:PORT][/PATH] or wss://...; without one, the\n"
    "  environment's ANTIPODES_RELAY_URL or the build's relay is asked.\n";

// Direct play goes over ENet, whose addresses are IPv4 only.
inline constexpr const char* kNoIpv6 =
    "IPv6 addresses are not supported by direct play; use an IPv4 address or host name";
// What main says of a join code that cannot be one.
inline constexpr const char* kNotACode =
    "not a join code: a code is six letters and digits, as the host printed it (such as K7QX2M)";

// `args` without the program's name. `defaultPort` stands in for a port not given.
CommandLine ParseCommandLine(const std::vector<std::string>& args, int defaultPort);
