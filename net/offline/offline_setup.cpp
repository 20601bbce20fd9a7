// Setting up a game between two copies in a build with no transport: the page
// cannot send or receive UDP, and never asks (it has no command line). Such a
// build installs no session (net/offline/net_play_offline.cpp).
#include <cstdio>

#include "net/net_setup.h"
#include "net/packet.h"

namespace platform {
namespace {

int Unavailable() {
  std::fprintf(stderr, "antipodes: network play is not available in the browser\n");
  return 1;
}

}  // namespace

int HostNetGame(int /*port*/) { return Unavailable(); }
bool ValidJoinCode(std::string_view code) { return net::ValidCode(code); }
int JoinNetGame(const std::string& /*host*/, int /*port*/, const std::string& /*code*/) {
  return Unavailable();
}

}  // namespace platform
