#pragma once
// A network game in progress as the game's view of network play asks it
// (net/net_play.h). A connection's set-up installs one; until then every call
// of that view answers as if there were no connection.
#include <cstdint>
#include <memory>
#include <optional>

#include "net/net_play.h"

namespace platform::net {

class Play {
 public:
  virtual ~Play() = default;
  virtual bool Connected() const = 0;
  virtual int LocalSlot() const = 0;
  virtual bool RequestMatch() = 0;
  virtual void PlayAlone(bool alone) = 0;
  virtual bool TakeMatchStart(int64_t& seed) = 0;
  virtual bool InMatch() const = 0;
  virtual NetStep BeginFrame(bool localOnTurn, bool viewAtRest) = 0;
  virtual bool HashDue() const = 0;
  virtual bool FrameHeldAhead() const = 0;
  virtual bool EndFrame(bool goesOn, std::optional<uint32_t> hash) = 0;
  virtual void Leave() = 0;
  virtual bool InputIsRemote() const = 0;
  virtual bool SenderViewAtRest() const = 0;
};

// The game in progress (nullptr: none). Network play's own state, beside the
// platform layer's.
std::shared_ptr<Play>& InstalledPlay();

}  // namespace platform::net
