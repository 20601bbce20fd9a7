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

}  // namespace platform
