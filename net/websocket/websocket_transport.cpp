#include "net/websocket/websocket_transport.h"

#include <cctype>
#include <chrono>
#include <deque>
#include <random>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/packet.h"

namespace platform::net {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

constexpr auto kConnectTimeout = std::chrono::seconds(10);
// What may wait each way before the link is given up: far beyond a match's
// traffic (some 60 messages a second), so only a link that has stopped fills it.
constexpr size_t kMaxQueued = 4096;
constexpr size_t kMaxMessageBytes = 4096;

}  // namespace

std::optional<RelayUrl> ParseRelayUrl(std::string_view url, std::string& error) {
  RelayUrl r;
  std::string_view rest;
  if (url.substr(0, 5) == "ws://") {
    rest = url.substr(5);
  } else if (url.substr(0, 6) == "wss://") {
    r.tls = true;
    rest = url.substr(6);
  } else {
    error = "the relay's address '" + std::string(url) + "' does not begin with ws:// or wss://";
    return std::nullopt;
  }
  if (url.size() > 512) {
    error = "the relay's address is too long";
    return std::nullopt;
  }
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  for (char c : path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' ||
          c == '.')) {
      error = "the relay's path '" + std::string(path) +
              "' has a character other than letters, digits, / - _ .";
      return std::nullopt;
    }
  r.prefix = path.empty() ? std::string(kDefaultRelayPrefix) : std::string(path);
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "the relay's address has an unclosed [";
      return std::nullopt;
    }
    r.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') {
        error = "the relay's address has something after ]";
        return std::nullopt;
      }
      port = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.rfind(':');
    r.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (r.host.empty()) {
    error = "the relay's address names no host";
    return std::nullopt;
  }
  if (port.empty()) port = r.tls ? "443" : "80";
  int p = 0;
  for (char c : port) {
    if (c < '0' || c > '9' || p > 65535) {
      p = -1;
      break;
    }
    p = p * 10 + (c - '0');
  }
  if (p <= 0 || p > 65535) {
    error = "the relay's port '" + std::string(port) + "' is not a number from 1 to 65535";
    return std::nullopt;
  }
  r.port = std::to_string(p);
  return r;
}

// The connection's state, the same whichever stream carries it.
class WebSocketTransport::Impl {
 public:
  virtual ~Impl() = default;
  virtual void Start(const RelayUrl& relay, std::string target) = 0;
  virtual void Send(std::span<const uint8_t> packet) = 0;
  virtual void Goodbye() = 0;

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

  asio::io_context io{1};
  State state = State::kConnecting;
  std::string roomCode, reason;
  std::optional<RelayClose> relayReason;
  std::deque<std::vector<uint8_t>> arrived;
  uint64_t events = 0, sent = 0, received = 0;
};

namespace {

template <class Stream>
class StreamImpl final : public WebSocketTransport::Impl {
 public:
  using State = WebSocketTransport::State;
  // `context`: the TLS settings, for a TLS stream (they must outlive it).
  explicit StreamImpl(std::unique_ptr<ssl::context> context);

  void Start(const RelayUrl& relay, std::string target) override {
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
            beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), reached);
            Secure();
          });
        });
  }

  void Send(std::span<const uint8_t> packet) override {
    if (state != State::kPaired) return;
    if (queue_.size() >= kMaxQueued) return Fail("the relay has stopped taking our messages");
    queue_.emplace_back(packet.begin(), packet.end());
    ++sent;
    if (!writing_) WriteNext();
  }

  void Goodbye() override {
    if (state == State::kClosed || state == State::kConnecting) return;
    state = State::kClosed;
    bool done = false;
    ws_.async_close(websocket::close_code::normal, [&done](error_code) { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    io.restart();
    while (!done && io.run_one_until(deadline) > 0) {
    }
  }

 private:
  void Secure();

  void Handshake() {
    beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
      req.set(beast::http::field::user_agent, "antipodes");
    }));
    ws_.async_handshake(host_, target_, [this](error_code ec) {
      if (ec) return Fail("the relay did not take the connection: " + ec.message());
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
      if (ws_.got_text()) {
        const std::string_view text(reinterpret_cast<const char*>(bytes), data.size());
        if (text.substr(0, kRoomMessage.size()) == kRoomMessage) {
          if (auto code = ParseRoomCode(text.substr(kRoomMessage.size()))) roomCode = *code;
        } else if (text == kPairedMessage && state == State::kOpen) {
          state = State::kPaired;
        }
      } else if (state == State::kPaired && data.size() <= kMaxPacketBytes) {
        if (arrived.size() >= kMaxQueued) return Fail("too many messages from the relay");
        arrived.emplace_back(bytes, bytes + data.size());
        ++received;
      }
      ++events;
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
    ws_.async_write(asio::buffer(queue_.front()), [this](error_code ec, size_t) {
      if (ec) return Fail("lost the link to the relay: " + ec.message());
      queue_.pop_front();
      WriteNext();
    });
  }

  std::unique_ptr<ssl::context> context_;
  tcp::resolver resolver_;
  websocket::stream<Stream> ws_;
  beast::flat_buffer in_;
  std::deque<std::vector<uint8_t>> queue_;
  bool writing_ = false;
  std::string host_, target_, sni_;
};

template <>
void StreamImpl<beast::tcp_stream>::Secure() {
  Handshake();
}

template <>
void StreamImpl<beast::ssl_stream<beast::tcp_stream>>::Secure() {
  auto& tls = ws_.next_layer();
  if (!SSL_set_tlsext_host_name(tls.native_handle(), sni_.c_str()))
    return Fail("cannot name the relay " + sni_ + " to TLS");
  tls.set_verify_callback(ssl::host_name_verification(sni_));
  tls.async_handshake(ssl::stream_base::client, [this](error_code ec) {
    if (ec) return Fail("the relay's certificate is not trusted, or TLS failed: " + ec.message());
    Handshake();
  });
}

template <>
StreamImpl<beast::tcp_stream>::StreamImpl(std::unique_ptr<ssl::context>) : resolver_(io), ws_(io) {}

template <>
StreamImpl<beast::ssl_stream<beast::tcp_stream>>::StreamImpl(std::unique_ptr<ssl::context> context)
    : context_(std::move(context)), resolver_(io), ws_(io, *context_) {}

// The route characters of a new room: any will do, they only spread rooms over relays.
std::string RandomRoute() {
  std::random_device random;
  std::string route;
  for (size_t i = 0; i < kRouteChars; ++i)
    route.push_back(kCrockfordDigits[random() % kCrockfordDigits.size()]);
  return route;
}

std::shared_ptr<WebSocketTransport::Impl> Open(const RelayUrl& relay, std::string target,
                                               const WebSocketOptions& options,
                                               std::string& error) {
  std::shared_ptr<WebSocketTransport::Impl> impl;
  if (relay.tls) {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    error_code ec;
    context->set_verify_mode(ssl::verify_peer, ec);
    if (options.caFile.empty())
      context->set_default_verify_paths(ec);
    else if (!ec)
      context->load_verify_file(options.caFile, ec);
    if (ec) {
      error = options.caFile.empty()
                  ? "cannot read the system's certificates: " + ec.message()
                  : "cannot read the CA file '" + options.caFile + "': " + ec.message();
      return nullptr;
    }
    impl = std::make_shared<StreamImpl<beast::ssl_stream<beast::tcp_stream>>>(std::move(context));
  } else {
    impl = std::make_shared<StreamImpl<beast::tcp_stream>>(nullptr);
  }
  impl->Start(relay, std::move(target));
  return impl;
}

}  // namespace

WebSocketTransport::WebSocketTransport(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocketTransport::~WebSocketTransport() { impl_->Goodbye(); }

std::shared_ptr<WebSocketTransport> WebSocketTransport::CreateRoom(const RelayUrl& relay,
                                                                   const WebSocketOptions& options,
                                                                   std::string& error) {
  auto impl = Open(relay, NewRoomPath(relay.prefix, RandomRoute()), options, error);
  return impl ? std::shared_ptr<WebSocketTransport>(new WebSocketTransport(std::move(impl)))
              : nullptr;
}

std::shared_ptr<WebSocketTransport> WebSocketTransport::JoinRoom(const RelayUrl& relay,
                                                                 std::string_view code,
                                                                 const WebSocketOptions& options,
                                                                 std::string& error) {
  const auto room = ParseRoomCode(code);
  if (!room) {
    error = "'" + std::string(code.substr(0, 64)) + "' is not a room code (ten letters and digits)";
    return nullptr;
  }
  auto impl = Open(relay, JoinRoomPath(relay.prefix, *room), options, error);
  return impl ? std::shared_ptr<WebSocketTransport>(new WebSocketTransport(std::move(impl)))
              : nullptr;
}

WebSocketTransport::State WebSocketTransport::state() const { return impl_->state; }
std::string WebSocketTransport::RoomCode() const { return impl_->roomCode; }
std::string WebSocketTransport::CloseReason() const { return impl_->reason; }
std::optional<RelayClose> WebSocketTransport::RelayReason() const { return impl_->relayReason; }
void WebSocketTransport::Wait(int ms) { impl_->Wait(ms); }
void WebSocketTransport::Send(std::span<const uint8_t> packet) { impl_->Send(packet); }
bool WebSocketTransport::Receive(std::vector<uint8_t>& packet) {
  if (impl_->arrived.empty()) return false;
  packet = std::move(impl_->arrived.front());
  impl_->arrived.pop_front();
  return true;
}
void WebSocketTransport::Service() { impl_->Poll(); }
uint64_t WebSocketTransport::MessagesSent() const { return impl_->sent; }
uint64_t WebSocketTransport::MessagesReceived() const { return impl_->received; }

}  // namespace platform::net
