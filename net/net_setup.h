#pragma once
// Setting up a game between two copies, before the window opens. Each prints
// what happens on standard output, or why it failed on standard error, and on
// success leaves the connected session with network play (net/session_play.h).
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kDefaultNetPort = 35140;

// Waits for a player on UDP `port` (0: any free port), printing the port and the
// join code; wrong codes and strangers are refused and the wait goes on. 0 once
// a player has joined, 1 when waiting could not start.
int HostNetGame(int port);
// Whether `code` could be a join code (six letters and digits, no 0, 1, I, L, O).
bool ValidJoinCode(std::string_view code);
// Connects to a waiting host. 0 once in, 1 (with the reason) when refused or unreachable.
int JoinNetGame(const std::string& host, int port, const std::string& code);

// Through the relay (net/websocket/): asks for a room at `relayUrl` (empty:
// the environment's ANTIPODES_RELAY_URL, else the build's), prints its code and
// link, and waits for a player. `caFile`: the certificates a wss:// relay is
// checked against (empty: the system's). 0 once a player has joined, 1 (with
// the reason) when the relay refused or closed, 2 for an unusable address.
int HostOnlineGame(const std::string& relayUrl, const std::string& caFile);
// Joins a room by its link or its bare code (the relay as for HostOnlineGame).
int JoinOnlineGame(const std::string& invitation, const std::string& relayUrl,
                   const std::string& caFile);

}  // namespace platform
