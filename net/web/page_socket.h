#pragma once
// The session's datagrams through the relay in the page: the browser's own
// WebSocket (emscripten's API), one binary message a datagram, to the other
// seat of a room (net/websocket/relay_protocol.h says how rooms are made and
// joined).
//
// The browser calls back on the main thread between the game's passes; the
// callbacks only queue what arrived and note the state, and Receive hands the
// queue to the session in order.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/transport.h"
#include "net/websocket/relay_protocol.h"

namespace platform::net {

// Messages held for the session at most: far more than a match sends between
// two frames; a side that floods the page beyond that has its link closed.
inline constexpr size_t kMaxQueuedMessages = 512;

class PageSocket final : public Transport {
 public:
  enum class State {
    kConnecting,  // the WebSocket handshake
    kOpen,        // in a room, waiting for the other seat
    kPaired,      // both seats are there: datagrams flow
    kClosed,      // see CloseReason()
  };

  // `relay` is ws(s)://HOST[:PORT]PREFIX, no trailing '/'. The creator asks for
  // a new room (its code comes as RoomCode()), the joiner for room `code` (ten
  // characters, as ParseRoomCode gives). Nothing, with the reason in `error`,
  // when the address is unusable or the browser has no WebSocket.
  static std::shared_ptr<PageSocket> CreateRoom(std::string_view relay, std::string& error);
  static std::shared_ptr<PageSocket> JoinRoom(std::string_view relay, std::string_view code,
                                              std::string& error);
  ~PageSocket() override;
  PageSocket(const PageSocket&) = delete;
  PageSocket& operator=(const PageSocket&) = delete;

  State state() const { return state_; }
  std::string RoomCode() const { return room_; }
  std::optional<RelayClose> RelayReason() const { return relayReason_; }

  void Send(std::span<const uint8_t> packet) override;
  bool Receive(std::vector<uint8_t>& packet) override;
  bool Closed() override { return state_ == State::kClosed; }
  void Service() override {}
  bool Reliable() const override { return true; }
  std::string CloseReason() const override { return closeReason_; }

  // What the browser tells (public for its callbacks, which have only a pointer).
  void Opened();
  void Arrived(const uint8_t* data, uint32_t bytes, bool text);
  void Ended(uint16_t code, std::string_view reason);

 private:
  PageSocket() = default;
  static std::shared_ptr<PageSocket> Open(std::string_view relay, bool creator,
                                          std::string_view codeOrRoute, std::string& error);
  void Close(std::string_view why);

  int socket_ = 0;
  bool creator_ = false;
  State state_ = State::kConnecting;
  std::string room_;
  std::string closeReason_;
  std::optional<RelayClose> relayReason_;
  std::deque<std::vector<uint8_t>> queue_;
};

}  // namespace platform::net
