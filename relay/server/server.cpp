#include "relay/server/server.h"

#include <chrono>
#include <csignal>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "relay/metrics.h"
#include "relay/secure_random.h"

namespace relay {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

constexpr size_t kReadChunk = 2048;
constexpr auto kTickEvery = std::chrono::milliseconds(250);

class SteadyClock final : public Clock {
 public:
  int64_t NowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

class Connection;

class Server {
 public:
  Server(asio::io_context& io, const ServerOptions& options, EventLog& log)
      : io_(io),
        options_(options),
        log_(log),
        core_(options_.limits, clock_, random_, log),
        acceptor_(io),
        timer_(io),
        signals_(io, SIGTERM, SIGINT) {}

  bool Listen();
  RelayCore& core() { return core_; }
  const ServerOptions& options() const { return options_; }
  void Register(SeatId id, const std::shared_ptr<Connection>& c) { connections_[id] = c; }
  void Forget(SeatId id) { connections_.erase(id); }
  std::shared_ptr<Connection> Find(SeatId id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.lock();
  }
  // Carries out what the rules have decided since the last call.
  void Flush();

 private:
  void Accept();
  void Tick();

  asio::io_context& io_;
  ServerOptions options_;
  EventLog& log_;
  SteadyClock clock_;
  SecureRandom random_;
  RelayCore core_;
  tcp::acceptor acceptor_;
  asio::steady_timer timer_;
  asio::signal_set signals_;
  std::unordered_map<SeatId, std::weak_ptr<Connection>> connections_;
  int64_t lastPingMs_ = 0;
  bool stopping_ = false;
};

// One client: its HTTP request, then its WebSocket seat.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, SeatId id, tcp::socket socket)
      : server_(server), id_(id), stream_(std::move(socket)) {}

  void Start() {
    server_.Register(id_, shared_from_this());
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_.options().limits.maxRequestBytes));
    parser_->body_limit(0);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, size_t) { self->OnRequest(ec); });
  }

  void SendText(const std::string& text) { Queue(text, true); }
  void SendBinary(std::string bytes) { Queue(std::move(bytes), false); }
  // The close frame goes after the message being written, if any: one write on
  // the stream at a time, never a close or a ping beside a message.
  void CloseWith(RelayClose why) {
    if (!accepted_ || closing_) return Cut();
    closing_ = true;
    // What waits is dropped; the message being written stays until it is done.
    queue_.erase(queue_.begin() + (writing_ && !queue_.empty() ? 1 : 0), queue_.end());
    if (writing_) {
      closeFor_ = why;
      return;
    }
    SendClose(why);
  }
  void SendClose(RelayClose why) {
    if (pinging_) {  // after the ping, as after a message
      closeFor_ = why;
      return;
    }
    const auto reason = platform::net::RelayCloseText(why);
    ws_->async_close(
        websocket::close_reason(static_cast<websocket::close_code>(static_cast<uint16_t>(why)),
                                beast::string_view(reason.data(), reason.size())),
        [self = shared_from_this()](error_code) { self->Cut(); });
  }
  void Ping() {
    if (!accepted_ || closing_ || pinging_ || writing_) return;
    pinging_ = true;
    ws_->async_ping({}, [self = shared_from_this()](error_code ec) {
      self->pinging_ = false;
      if (ec) return self->Cut();
      if (self->closeFor_ && !self->writing_)
        return self->SendClose(*std::exchange(self->closeFor_, std::nullopt));
      self->WriteNext();
    });
  }
  // Closes the socket: every pending operation ends, and with them the connection.
  void Cut() {
    error_code ignored;
    if (ws_)
      beast::get_lowest_layer(*ws_).socket().close(ignored);
    else
      stream_.socket().close(ignored);
    Finish();
  }

 private:
  void OnRequest(error_code ec) {
    if (ec) return Cut();
    auto& req = parser_->get();
    const std::string target(req.target());
    if (!websocket::is_upgrade(req)) {
      if (req.method() == http::verb::get && target == "/metrics")
        return Respond(http::status::ok, RenderMetrics(server_.core()),
                       "text/plain; version=0.0.4");
      return Respond(http::status::not_found, "not a room address\n", "text/plain");
    }
    std::string forwarded;
    if (server_.options().trustProxy) {
      const auto header = req["X-Forwarded-For"];
      std::string last(
          header.substr(header.rfind(',') == beast::string_view::npos ? 0 : header.rfind(',') + 1));
      while (!last.empty() && last.front() == ' ') last.erase(0, 1);
      while (!last.empty() && last.back() == ' ') last.pop_back();
      error_code bad;
      const auto ip = asio::ip::make_address(last, bad);
      forwarded = bad ? PeerAddress() : ip.to_string();
    }
    ws_.emplace(std::move(stream_));
    beast::get_lowest_layer(*ws_).expires_never();
    websocket::stream_base::timeout t{};
    // No timer of Beast's own: the rules cut a close that hangs (closeGraceMs).
    t.handshake_timeout = websocket::stream_base::none();
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_->set_option(t);
    ws_->set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "antipodes-relay"); }));
    ws_->read_message_max(2 * server_.options().limits.maxMessageBytes);
    ws_->auto_fragment(false);
    // Called inside a read: what the rules decide is carried out after it.
    ws_->control_callback([this](websocket::frame_type, beast::string_view payload) {
      if (!server_.core().Control(id_, payload.size())) stopReading_ = true;
      asio::post(ws_->get_executor(), [self = shared_from_this()] { self->server_.Flush(); });
    });
    ws_->async_accept(req, [self = shared_from_this(), target, forwarded](error_code upgraded) {
      if (upgraded) return self->Cut();
      self->accepted_ = true;
      self->server_.core().Open(self->id_, target, forwarded);
      self->server_.Flush();
      self->Read();
    });
  }

  std::string PeerAddress() {
    error_code ec;
    const auto ep = stream_.socket().remote_endpoint(ec);
    return ec ? std::string() : ep.address().to_string();
  }

  void Respond(http::status status, std::string body, const char* type) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::server, "antipodes-relay");
    res->set(http::field::content_type, type);
    res->keep_alive(false);
    res->body() = std::move(body);
    res->prepare_payload();
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res](error_code, size_t) { self->Cut(); });
  }

  void Read() {
    if (closing_ || finished_) return;
    ws_->async_read_some(
        in_.prepare(kReadChunk),
        [self = shared_from_this()](error_code ec, size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(error_code ec, size_t n) {
    if (ec) return Cut();
    in_.commit(n);
    RelayCore& core = server_.core();
    const bool ok = core.Piece(id_, n, ws_->got_text(), messageStarts_);
    messageStarts_ = false;
    if (ok && ws_->is_message_done()) {
      const auto to = core.Route(id_, in_.size());
      server_.Flush();
      if (to) {
        if (auto other = server_.Find(*to)) {
          const auto data = in_.cdata();
          other->SendBinary(std::string(static_cast<const char*>(data.data()), data.size()));
        }
      }
      in_.clear();
      messageStarts_ = true;
    }
    server_.Flush();
    // A seat being closed is read no more: the close itself reads its answer.
    if (ok && !stopReading_ && !closing_) Read();
  }

  void Queue(std::string bytes, bool text) {
    if (!accepted_ || closing_ || finished_) return;
    queue_.push_back({std::move(bytes), text});
    if (!writing_ && !pinging_) WriteNext();
  }

  void WriteNext() {
    if (queue_.empty() || closing_ || finished_ || pinging_) {
      writing_ = false;
      if (closeFor_ && !finished_) SendClose(*std::exchange(closeFor_, std::nullopt));
      return;
    }
    writing_ = true;
    ws_->text(queue_.front().text);
    ws_->async_write(asio::buffer(queue_.front().bytes),
                     [self = shared_from_this()](error_code ec, size_t) {
                       if (ec) return self->Cut();
                       if (!self->queue_.front().text)
                         self->server_.core().Written(self->id_, self->queue_.front().bytes.size());
                       self->queue_.pop_front();
                       self->WriteNext();
                     });
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    server_.Forget(id_);
    server_.core().Gone(id_);
    server_.Flush();
  }

  struct Outgoing {
    std::string bytes;
    bool text;
  };
  Server& server_;
  SeatId id_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::optional<websocket::stream<beast::tcp_stream>> ws_;
  beast::flat_buffer in_;
  bool messageStarts_ = true;
  bool stopReading_ = false;  // a control frame inside the last read closed the seat
  std::deque<Outgoing> queue_;
  // accepted_: the upgrade's response has gone; nothing else may be written before.
  bool accepted_ = false, writing_ = false, closing_ = false, pinging_ = false, finished_ = false;
  std::optional<RelayClose> closeFor_;  // a close waiting for the write under way
};

bool Server::Listen() {
  error_code ec;
  const auto address = asio::ip::make_address(options_.address, ec);
  if (ec) {
    log_.Line("cannot listen: '" + options_.address + "' is not an IP address");
    return false;
  }
  const tcp::endpoint endpoint(address, options_.port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    log_.Line("cannot listen on " + options_.address + ":" + std::to_string(options_.port) + ": " +
              ec.message());
    return false;
  }
  const auto bound = acceptor_.local_endpoint(ec);
  const std::string shown =
      address.is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
  log_.Line("listening on " + shown + ":" + std::to_string(bound.port()));
  signals_.async_wait([this](error_code waited, int) {
    if (waited) return;
    stopping_ = true;
    log_.Line("stopping: closing every seat");
    error_code ignored;
    acceptor_.close(ignored);
    core_.CloseAll(RelayClose::kServerRestarting);
    Flush();
  });
  Accept();
  Tick();
  return true;
}

void Server::Accept() {
  acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping_) return;
    if (!ec) {
      error_code peer;
      const auto ep = socket.remote_endpoint(peer);
      const std::string address =
          options_.trustProxy || peer ? std::string() : ep.address().to_string();
      if (const auto id = core_.Accept(address)) {
        socket.set_option(tcp::no_delay(true), peer);
        std::make_shared<Connection>(*this, *id, std::move(socket))->Start();
      }
    }
    Accept();
  });
}

void Server::Tick() {
  core_.Tick();
  Flush();
  const int64_t now = clock_.NowMs();
  if (now - lastPingMs_ >= options_.limits.pingEveryMs) {
    lastPingMs_ = now;
    for (auto& [id, weak] : connections_)
      if (auto c = weak.lock()) c->Ping();
  }
  if (stopping_ && core_.Connections() == 0) {
    signals_.cancel();
    return;  // nothing left: the io_context runs out of work
  }
  timer_.expires_after(kTickEvery);
  timer_.async_wait([this](error_code ec) {
    if (!ec) Tick();
  });
}

void Server::Flush() {
  for (Action& a : core_.TakeActions()) {
    auto c = Find(a.seat);
    if (!c) continue;
    switch (a.kind) {
      case Action::Kind::kText:
        c->SendText(a.text);
        break;
      case Action::Kind::kClose:
        c->CloseWith(a.why);
        break;
      case Action::Kind::kDrop:
        c->Cut();
        break;
    }
  }
}

}  // namespace

int RunServer(const ServerOptions& options, EventLog& log) {
  asio::io_context io(1);
  int status = 0;
  {
    Server server(io, options, log);
    if (!server.Listen()) return 1;
    io.run();
  }
  log.Line("stopped");
  return status;
}

}  // namespace relay
