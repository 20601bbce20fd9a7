#pragma once
// The session's datagrams through the relay: one WebSocket binary message a
// datagram, to the other seat of a room (net/websocket/relay_protocol.h says how rooms
// are made and joined). ws:// and wss:// (certificates checked against the
// system's store, or a CA file given).
//
// Nothing here blocks a frame and nothing runs on a thread of its own: every
// call does what is ready and returns (Service polls the connection; Wait
// blocks only when asked to). So a game calls Service once a frame, and a
// terminal wait calls Wait.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/transport.h"
#include "net/websocket/relay_protocol.h"
#include "net/websocket/relay_url.h"

namespace platform::net {

struct WebSocketOptions {
  std::string caFile;  // empty: the system's certificate store
};

class WebSocketTransport final : public Transport {
 public:
  enum class State {
    kConnecting,  // the TCP, TLS and WebSocket handshakes
    kOpen,        // in a room, waiting for the other seat
    kPaired,      // both seats are there: datagrams flow
    kClosed,      // see CloseReason()
  };

  // Starts asking `relay` for a new room (its code comes as RoomCode()), or
  // for a place in room `code`. Nothing, with the reason in `error`, when the
  // address or the certificate file is unusable; every later failure shows as
  // kClosed with its reason.
  static std::shared_ptr<WebSocketTransport> CreateRoom(const RelayUrl& relay,
                                                        const WebSocketOptions& options,
                                                        std::string& error);
  static std::shared_ptr<WebSocketTransport> JoinRoom(const RelayUrl& relay, std::string_view code,
                                                      const WebSocketOptions& options,
                                                      std::string& error);
  // Says goodbye to the relay (a close frame, waited for at most half a second).
  ~WebSocketTransport() override;

  State state() const;
  // The room's code once the relay has made it (the creator); empty before.
  std::string RoomCode() const;
  // Why the link closed: the relay's words ("room full", "the other player has
  // left", ...) or what failed on the way; empty while open.
  std::string CloseReason() const override;
  // The relay's reason as a value, when it was the relay that closed.
  std::optional<RelayClose> RelayReason() const;
  // Runs the connection for up to `ms` milliseconds, or until something arrives.
  void Wait(int ms);

  // Datagrams go only once paired; before that they are dropped, as a lost
  // datagram would be.
  void Send(std::span<const uint8_t> packet) override;
  bool Receive(std::vector<uint8_t>& packet) override;
  bool Closed() override { return state() == State::kClosed; }
  void Service() override;
  // TCP underneath: every message arrives once and in order, or the link closes.
  bool Reliable() const override { return true; }

  uint64_t MessagesSent() const;
  uint64_t MessagesReceived() const;

  class Impl;

 private:
  explicit WebSocketTransport(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform::net
