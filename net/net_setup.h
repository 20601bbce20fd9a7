#pragma once
// Setting up a game between two copies, called before the window opens. Each
// starts what it can at once and leaves the rest to network play's set-up
// (net/net_lobby.h), which goes on as the game runs: a host waits at its menu,
// a joiner's menu shows its connection being made. What happens is printed on
// standard output, a failure on standard error, and shown on the screen.
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kDefaultNetPort = 35140;

// Waits for players on UDP `port` (0: any free port), printing the port and the
// join code; wrong codes and strangers are refused and the wait goes on, and so
// it does after a partner has left. 0 once waiting, 1 when it could not start.
int HostNetGame(int port);
// Whether `code` could be a join code (six letters and digits, no 0, 1, I, L, O).
bool ValidJoinCode(std::string_view code);
// Connects to a waiting host: 0 once asking, 1 for an address that cannot be
// used. A refusal or a host that never answers is told, and the game plays alone.
int JoinNetGame(const std::string& host, int port, const std::string& code);

// Through the relay (net/websocket/): asks for a room at `relayUrl` (empty:
// the environment's ANTIPODES_RELAY_URL, else the build's), prints its code and
// link, and waits for a player; when a partner has left, a new room for the
// next. `caFile`: the certificates a wss:// relay is checked against (empty:
// the system's). 0 once asking, 2 (with the reason) for an unusable address or
// certificate file. The relay's refusals are told, and the game plays alone.
int HostOnlineGame(const std::string& relayUrl, const std::string& caFile);
// Joins a room by its link or its bare code (the relay as for HostOnlineGame).
int JoinOnlineGame(const std::string& invitation, const std::string& relayUrl,
                   const std::string& caFile);

}  // namespace platform
