#pragma once
// Network play's set-up while the game runs: the connection being made, a host
// waiting for a partner, what follows when a partner leaves. Its window is
// open throughout, at its menu, so a player who started the game from a
// launcher sees every step in words (net/net_status.h) as the terminal does.
#include <cstdint>
#include <memory>

namespace platform {

class NetLobby {
 public:
  virtual ~NetLobby() = default;
  // Every frame and every wait between frames, just before the session (if
  // one is installed) reads and sends. It may install or remove the session
  // (InstallNetSession) and itself (InstallNetLobby) as it goes.
  virtual void Pass(int64_t nowNs) = 0;
};

// Installs the set-up (nullptr: none), beside the session network play has.
void InstallNetLobby(std::shared_ptr<NetLobby> lobby);

}  // namespace platform
