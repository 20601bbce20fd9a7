// A page cannot send or receive UDP, so the browser build has no network play
// (net/net_setup.h is the contract). The page never asks for it: it has
// no command line.
#include <cstdio>

#include "net/packet.h"
#include "net/net_setup.h"

namespace platform {
namespace {

int Unavailable() {
  std::fprintf(stderr, "antipodes: network play is not available in the browser\n");
  return 1;
}

}  // namespace

int HostNetGame(int /*port*/) { return Unavailable(); }
bool ValidJoinCode(std::string_view code) { return net::ValidCode(code); }
int JoinNetGame(const std::string& /*host*/, int /*port*/, const std::string& /*code*/) { return Unavailable(); }

}  // namespace platform
