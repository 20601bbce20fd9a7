#pragma once
// What a connection to the relay holds whichever stream carries it, plain TCP
// or TLS (net/websocket/websocket_stream.h drives the stream itself). Only the
// transport's own files include this.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "net/websocket/websocket_transport.h"

namespace platform::net {

// The connection's state, the same whichever stream carries it.
class WebSocketTransport::Impl {
 public:
  virtual ~Impl() = default;
  virtual void Start(const RelayUrl& relay, std::string target) = 0;
  virtual void Send(std::span<const uint8_t> packet) = 0;
  virtual void Goodbye() = 0;

  static constexpr auto kConnectTimeout = std::chrono::seconds(10);
  // What may wait each way before the link is given up: far beyond a match's
  // traffic (some 60 messages a second), so only a link that has stopped fills it.
  static constexpr size_t kMaxQueued = 4096;
  static constexpr size_t kMaxMessageBytes = 4096;

  void Poll() {
    io.restart();
    io.poll();
  }
  void Wait(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const uint64_t seen = events;
    io.restart();
    while (events == seen && state != State::kClosed && io.run_one_until(deadline) > 0) {
    }
    Poll();
  }
  void Fail(std::string why) {
    if (state == State::kClosed) return;
    state = State::kClosed;
    reason = std::move(why);
    ++events;
  }

  boost::asio::io_context io{1};
  State state = State::kConnecting;
  std::string roomCode, reason;
  std::optional<RelayClose> relayReason;
  std::deque<std::vector<uint8_t>> arrived;
  uint64_t events = 0, sent = 0, received = 0;
};

// The connections each stream's own file makes: nothing, with the reason in
// `error`, when the certificates cannot be read.
std::shared_ptr<WebSocketTransport::Impl> OpenPlainStream();
std::shared_ptr<WebSocketTransport::Impl> OpenTlsStream(const WebSocketOptions& options,
                                                        std::string& error);

}  // namespace platform::net
