#pragma once
// antipodes-relay's command line, read strictly: every option known, every value
// in range, or a message that says what is wrong.
#include <optional>
#include <string>
#include <vector>

#include "relay/server/server.h"

namespace relay {

struct CommandLine {
  ServerOptions server;
  bool help = false;
};

// --room-wait's bounds: a second (for tests) to a day.
inline constexpr long kMinRoomWaitSeconds = 1, kMaxRoomWaitSeconds = 24 * 60 * 60;
inline constexpr long kMaxThreads = 64;

inline constexpr const char* kUsage =
    "usage: antipodes-relay [--listen ADDR:PORT] [--trust-proxy] [--max-connections N]\n"
    "                       [--room-wait SECONDS] [--threads N]\n"
    "  --listen ADDR:PORT    where to take connections (default 127.0.0.1:35141;\n"
    "                        [::1]:PORT for IPv6; port 0 picks a free one)\n"
    "  --trust-proxy         take each client's address from the X-Forwarded-For\n"
    "                        header its front proxy sets (for the per-address limits)\n"
    "  --max-connections N   connections the process holds at most (default 20000)\n"
    "  --room-wait SECONDS   how long a new room waits for its second player before\n"
    "                        it is closed (default 600; 1 to 86400)\n"
    "  --threads N           threads serving the connections, the cores it may use\n"
    "                        (default 1, at most 64)\n";

// The options, or nothing with the reason in `error`.
std::optional<CommandLine> ReadCommandLine(const std::vector<std::string>& args,
                                           std::string& error);

}  // namespace relay
