#pragma once
// The platform layer's share of network play: the session, and the record the
// match's input queries answer from. Kept with the rest of the layer's state.
#include <memory>

#include "net/input_record.h"
#include "net/session.h"

namespace platform {

struct NetPlayState {
  std::shared_ptr<net::Session> session;
  bool inMatch = false;    // the game runs a networked match, until told it is over
  bool answering = false;  // the match's input comes from `record`
  bool remote = false;     // ...which is the other side's
  net::InputRecord record;
  int ticks = 0;           // the match's clock for this frame
};

// Hands the layer the session of a connected game (nullptr: none).
void InstallNetSession(std::shared_ptr<net::Session> session);
// Lets the session read and send; called every frame and while waiting.
void ServiceNet();
// The record answering the match's input now, or nullptr.
net::InputRecord* MatchInput();
// The match's clock during a networked frame.
bool NetTicks(int& ticks);

}  // namespace platform
