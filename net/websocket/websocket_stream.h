/*
 * Carries one relay connection as a chain of completion handlers: each step starts the next, and
 * an error goes to Fail, which closes the link once with its reason. The handlers run only while
 * Poll, Wait or Goodbye drives `io`, so state and queues need no lock. After the handshake, Read
 * re-arms itself for as long as the link lives, while WriteNext drains the outgoing queue one
 * message at a time. Messages from the relay move the state on from kOpen to kPaired, and only
 * then do packets pass.
 */
#pragma once
// One connection to the relay over a Beast WebSocket stream of either kind:
// resolving, connecting, the handshakes, then reading and writing messages,
// all on the transport's I/O context. Included by the two stream files only,
// each instantiating it once: Beast's templates are most of what the
// transport costs to compile, so the two kinds compile side by side.
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "net/packet.h"
#include "net/websocket/transport_impl.h"

namespace platform::net::detail {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

template <class Stream>
class StreamImpl : public WebSocketTransport::Impl {
 public:
  using State = WebSocketTransport::State;
  // `streamArgs`: what the stream takes beside the I/O context (a TLS stream's
  // settings, which must outlive it).
  template <class... Args>
  explicit StreamImpl(Args&... streamArgs) : resolver_(io), ws_(io, streamArgs...) {}

  void Start(const RelayUrl& relay, std::string target) override {
    // The port is left out only where it is the scheme's default: port 80 without TLS gives the
    // bare host, but port 443 without TLS gives host:443.
    host_ = relay.host + ((relay.port == "80" && !relay.tls) || (relay.port == "443" && relay.tls)
                              ? ""
                              : ":" + relay.port);
    target_ = std::move(target);
    sni_ = relay.host;
    resolver_.async_resolve(
        relay.host, relay.port, [this](error_code ec, tcp::resolver::results_type found) {
          if (ec) return Fail("cannot find the relay " + sni_ + ": " + ec.message());
          auto& tcpStream = beast::get_lowest_layer(ws_);
          tcpStream.expires_after(kConnectTimeout);
          tcpStream.async_connect(found, [this](error_code reached, const tcp::endpoint&) {
            if (reached) return Fail("cannot reach the relay " + sni_ + ": " + reached.message());
            // Small packets go out at once instead of being held back to be merged. The error
            // lands in `reached` and is ignored, since the link works without the option.
            beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), reached);
            Secure();
          });
        });
  }

  void Send(std::span<const uint8_t> packet) override {
    if (state != State::kPaired) return;
    // The message being written still counts, as it leaves the queue only when its write
    // completes.
    if (queue_.size() >= kMaxQueued) return Fail("the relay has stopped taking our messages");
    queue_.emplace_back(packet.begin(), packet.end());
    ++sent;
    if (!writing_) WriteNext();
  }

  void Goodbye() override {
    if (state == State::kClosed || state == State::kConnecting) return;
    // Closed first, so that the pending read's error finds Fail doing nothing and WriteNext starts
    // no further message.
    state = State::kClosed;
    bool done = false;
    ws_.async_close(websocket::close_code::normal, [&done](error_code) { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // A context that has run out of work returns at once from every run until it is restarted.
    io.restart();
    while (!done && io.run_one_until(deadline) > 0) {
    }
  }

 protected:
  // Between the TCP connection and the WebSocket handshake: TLS's handshake,
  // for a TLS stream.
  virtual void Secure() { Handshake(); }

  // An override of Secure has to end here, or the connection never opens. The ten seconds start
  // afresh.
  void Handshake() {
    beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
      req.set(beast::http::field::user_agent, "antipodes");
    }));
    ws_.async_handshake(host_, target_, [this](error_code ec) {
      if (ec) return Fail("the relay did not take the connection: " + ec.message());
      // The TCP stream's own timer would otherwise cut a healthy link; the WebSocket timeouts
      // below take over.
      beast::get_lowest_layer(ws_).expires_never();
      websocket::stream_base::timeout t{};
      t.handshake_timeout = std::chrono::seconds(5);
      t.idle_timeout = std::chrono::seconds(30);
      t.keep_alive_pings = true;
      ws_.set_option(t);
      ws_.read_message_max(kMaxMessageBytes);
      state = State::kOpen;
      ++events;
      Read();
    });
  }

  void Read() {
    ws_.async_read(in_, [this](error_code ec, size_t) {
      if (ec) {
        if (ec == websocket::error::closed) {
          // A close code we know decides the text; failing that the relay's own words, then a
          // fixed phrase.
          const auto& why = ws_.reason();
          relayReason = RelayCloseFromCode(static_cast<uint16_t>(why.code));
          const std::string words(why.reason.data(), why.reason.size());
          return Fail(relayReason     ? std::string(RelayCloseText(*relayReason))
                      : words.empty() ? "the relay closed the link"
                                      : words);
        }
        return Fail("lost the link to the relay: " + ec.message());
      }
      const auto data = in_.cdata();
      const auto* bytes = static_cast<const uint8_t*>(data.data());
      // Text messages are the relay's own, binary ones the other seat's packets.
      if (ws_.got_text()) {
        const std::string_view text(reinterpret_cast<const char*>(bytes), data.size());
        if (text.substr(0, kRoomMessage.size()) == kRoomMessage) {
          if (auto code = ParseRoomCode(text.substr(kRoomMessage.size()))) roomCode = *code;
        } else if (text == kPairedMessage && state == State::kOpen) {
          state = State::kPaired;
        }
      } else if (state == State::kPaired && data.size() <= kMaxPacketBytes) {
        // Packets pile up here until Receive takes them. Failing returns before Read(), which ends
        // the loop.
        if (arrived.size() >= kMaxQueued) return Fail("too many messages from the relay");
        arrived.emplace_back(bytes, bytes + data.size());
        ++received;
      }
      // Counted even for a message that was dropped, so Wait returns after any message.
      ++events;
      // async_read appends to the buffer, so the old message must go first.
      in_.clear();
      Read();
    });
  }

  void WriteNext() {
    if (queue_.empty() || state == State::kClosed) {
      writing_ = false;
      return;
    }
    writing_ = true;
    ws_.binary(true);
    // The buffer only points at the bytes, so the front stays queued until the write ends; Send's
    // additions at the back do not move it.
    ws_.async_write(asio::buffer(queue_.front()), [this](error_code ec, size_t) {
      if (ec) return Fail("lost the link to the relay: " + ec.message());
      queue_.pop_front();
      WriteNext();
    });
  }

  tcp::resolver resolver_;
  websocket::stream<Stream> ws_;
  std::string sni_;

 private:
  beast::flat_buffer in_;
  std::deque<std::vector<uint8_t>> queue_;
  bool writing_ = false;
  std::string host_, target_;
};

}  // namespace platform::net::detail
