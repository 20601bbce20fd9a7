#pragma once
// Network play over a connected lockstep session: installs the game in
// progress (net/play.h), the platform layer's frame input source that answers
// a networked match frame's input from its record, and the per-frame hook that
// lets the session read and send.
#include <memory>

#include "net/session.h"

namespace platform {

// Hands network play the session of a connected game (nullptr: none).
void InstallNetSession(std::shared_ptr<net::Session> session);

}  // namespace platform
