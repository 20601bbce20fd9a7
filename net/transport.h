#pragma once
// What a session needs of the network: datagrams to and from the one other copy
// of the game. A datagram may be lost, late, doubled or overtaken; the session
// copes with all of that itself. ENet carries them in the real game, an in-memory
// link in the tests. A transport that says it is reliable (the relay's
// WebSocket) delivers every datagram once and in order, or closes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::net {

class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Send(std::span<const uint8_t> packet) = 0;
  // The next packet that has arrived; false when there is none.
  virtual bool Receive(std::vector<uint8_t>& packet) = 0;
  // The other side has closed the link, or the library has given up on it.
  virtual bool Closed() = 0;
  // Hands queued packets to the network and reads what has arrived.
  virtual void Service() = 0;
  // The host is done with its partner: lets it go (after what was sent to it)
  // and takes the next copy that connects. False for a link that only ever has
  // the one other side.
  virtual bool TakeNext() { return false; }
  // Every datagram arrives once and in order while the link is open: the
  // session sends each record once, with no resends.
  virtual bool Reliable() const { return false; }
  // Why the link closed, in words for the player; empty when there is nothing
  // to say beyond the other side having gone.
  virtual std::string CloseReason() const { return {}; }
};

}  // namespace platform::net
