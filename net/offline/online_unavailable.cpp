// Play through the relay in a build without the WebSocket transport (the page,
// whose online play is its own, or a desktop built without the relay).
#include <cstdio>

#include "net/net_setup.h"

namespace platform {
namespace {

int Unavailable() {
  std::fprintf(stderr, "antipodes: play through a relay is not in this build\n");
  return 1;
}

}  // namespace

int HostOnlineGame(const std::string& /*relayUrl*/, const std::string& /*caFile*/) {
  return Unavailable();
}
int JoinOnlineGame(const std::string& /*invitation*/, const std::string& /*relayUrl*/,
                   const std::string& /*caFile*/) {
  return Unavailable();
}

}  // namespace platform
