#include "relay/server/server.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "relay/metrics.h"
#include "relay/secure_random.h"
#include "relay/server/gathering_stream.h"

namespace relay {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

constexpr size_t kReadChunk = 2048;
// Spent message buffers a seat keeps for the next ones (most of a match's
// messages are under 40 bytes; a larger one's buffer goes).
constexpr size_t kSpareBuffers = 8, kSpareBufferBytes = 256;
constexpr auto kTickEvery = std::chrono::milliseconds(250);

class SteadyClock final : public Clock {
 public:
  int64_t NowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// The log's lines whole, whichever thread writes them.
class SerialLog final : public EventLog {
 public:
  explicit SerialLog(EventLog& log) : log_(log) {}
  void Line(const std::string& line) override {
    std::lock_guard lock(mutex_);
    log_.Line(line);
  }

 private:
  EventLog& log_;
  std::mutex mutex_;
};

class Connection;

// Each thread runs an io_context of its own, a lane; a connection lives on one
// lane, and every handler of a lane runs on its one thread. A room's seats are
// on the same lane, chosen by its routing characters as the front proxy chooses
// the relay, so a message is read and written on one thread. Lane 0 also
// accepts, reads the upgrade requests, keeps the time and takes the signals; a
// seat for another lane is handed over there before its WebSocket starts. The
// rules (RelayCore and the seat table) are under one mutex, held only while they
// decide; what they decide for a seat is carried out on the seat's lane, never
// under the mutex, so the lanes' system calls, where a message's time goes, run
// side by side.
class Server {
 public:
  Server(std::vector<asio::io_context*> lanes, const ServerOptions& options, EventLog& log)
      : lanes_(std::move(lanes)),
        options_(options),
        log_(log),
        core_(options_.limits, clock_, random_, log_),
        acceptor_(*lanes_[0]),
        timer_(*lanes_[0]),
        signals_(*lanes_[0], SIGTERM, SIGINT) {
    // The other lanes wait for seats until the server stops.
    for (size_t i = 1; i < lanes_.size(); ++i) keepLanes_.emplace_back(lanes_[i]->get_executor());
  }

  bool Listen();
  const ServerOptions& options() const { return options_; }
  // Runs `decide` on the rules under their mutex, then carries out what they
  // have decided (`decide` may also look seats up with Find).
  template <class F>
  void Rules(F&& decide) {
    std::vector<std::pair<std::shared_ptr<Connection>, Action>> todo;
    {
      std::lock_guard lock(mutex_);
      decide(core_);
      for (Action& a : core_.TakeActions())
        if (auto c = Find(a.seat)) todo.emplace_back(std::move(c), std::move(a));
    }
    for (auto& [c, a] : todo) CarryOut(c, std::move(a));
  }
  // The same, but what they decide waits for the next Rules (inside a read,
  // where nothing may be written).
  template <class F>
  void RulesLater(F&& decide) {
    std::lock_guard lock(mutex_);
    decide(core_);
  }
  void Flush() {
    Rules([](RelayCore&) {});
  }
  // Under the mutex only (inside Rules).
  void Register(SeatId id, const std::shared_ptr<Connection>& c) { connections_[id] = c; }
  void Forget(SeatId id) { connections_.erase(id); }
  std::shared_ptr<Connection> Find(SeatId id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.lock();
  }
  // The lane of the room `target` names (0 for what names none).
  size_t LaneFor(const std::string& target) const;
  // The socket on lane `lane`; a closed one if the system refuses.
  tcp::socket MoveSocket(tcp::socket& from, size_t lane);

 private:
  void Accept();
  void Tick();
  static void CarryOut(const std::shared_ptr<Connection>& c, Action a);

  std::vector<asio::io_context*> lanes_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepLanes_;
  ServerOptions options_;
  SerialLog log_;
  SteadyClock clock_;
  SecureRandom random_;
  std::mutex mutex_;  // guards core_ and connections_
  RelayCore core_;
  std::unordered_map<SeatId, std::weak_ptr<Connection>> connections_;
  tcp::acceptor acceptor_;
  asio::steady_timer timer_;
  asio::signal_set signals_;
  int64_t lastPingMs_ = 0;  // on lane 0, as is stopping_
  bool stopping_ = false;
};

// One client: its HTTP request, then its WebSocket seat.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, SeatId id, size_t lane, tcp::socket socket)
      : server_(server),
        id_(id),
        lane_(lane),
        executor_(socket.get_executor()),
        stream_(std::move(socket)) {}

  // The connection's lane: everything below runs on its thread.
  const asio::any_io_executor& executor() const { return executor_; }
  size_t lane() const { return lane_; }
  // What the rules decided for this seat; after a handover, the seat's new
  // connection carries it out.
  void Do(const Action& a) {
    if (auto next = successor_.lock())
      return asio::dispatch(next->executor(), [next, a] { next->Do(a); });
    switch (a.kind) {
      case Action::Kind::kText:
        SendText(a.text);
        break;
      case Action::Kind::kClose:
        CloseWith(a.why);
        break;
      case Action::Kind::kDrop:
        Cut();
        break;
    }
  }

  void Start() {
    server_.Rules([&](RelayCore&) { server_.Register(id_, shared_from_this()); });
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_.options().limits.maxRequestBytes));
    parser_->body_limit(0);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, size_t) { self->OnRequest(ec); });
  }

  void SendText(std::string_view text) { Queue(text, true); }
  void SendBinary(std::string_view bytes) { Queue(bytes, false); }
  // Once the lane has run what was waiting: what was queued meanwhile goes.
  void WriteQueued() {
    writeDue_ = false;
    if (!writing_ && !pinging_ && !closing_ && !finished_) WriteNext();
  }
  // The close frame goes after the message being written, if any: one write on
  // the stream at a time, never a close or a ping beside a message.
  void CloseWith(RelayClose why) {
    if (!accepted_ || closing_) return Cut();
    // A message whose write was asked for goes before the close, as the one
    // under way does.
    if (writeDue_ && !writing_ && !pinging_) WriteNext();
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
      if (req.method() == http::verb::get && target == "/metrics") {
        std::string figures;
        server_.RulesLater([&](RelayCore& core) { figures = RenderMetrics(core); });
        return Respond(http::status::ok, std::move(figures), "text/plain; version=0.0.4");
      }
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
    const size_t lane = server_.LaneFor(target);
    if (lane != lane_) return HandOver(lane, parser_->release(), target, forwarded);
    Upgrade(parser_->release(), target, forwarded);
  }

  // The seat goes on as a new connection on `lane`, its request read; this one
  // ends without a word to the rules.
  void HandOver(size_t lane, http::request<http::empty_body> req, const std::string& target,
                const std::string& forwarded) {
    finished_ = true;
    auto next = std::make_shared<Connection>(server_, id_, lane,
                                             server_.MoveSocket(stream_.socket(), lane));
    successor_ = next;
    server_.Rules([&](RelayCore&) { server_.Register(id_, next); });
    asio::post(next->executor(), [next, req = std::move(req), target, forwarded]() mutable {
      next->Upgrade(std::move(req), target, forwarded);
    });
  }

  void Upgrade(http::request<http::empty_body> req, const std::string& target,
               const std::string& forwarded) {
    request_ = std::move(req);  // kept while the upgrade's response is written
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
      server_.RulesLater([&](RelayCore& core) {
        if (!core.Control(id_, payload.size())) stopReading_ = true;
      });
      asio::post(ws_->get_executor(), [self = shared_from_this()] { self->server_.Flush(); });
    });
    ws_->async_accept(
        *request_, [self = shared_from_this(), target, forwarded](error_code upgraded) {
          if (upgraded) return self->Cut();
          self->accepted_ = true;
          self->server_.Rules([&](RelayCore& core) { core.Open(self->id_, target, forwarded); });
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
    bool ok = false;
    const bool done = ws_->is_message_done();
    std::shared_ptr<Connection> other;
    server_.Rules([&](RelayCore& core) {
      ok = core.Piece(id_, n, ws_->got_text(), messageStarts_);
      if (!ok || !done) return;
      if (const auto to = core.Route(id_, in_.size())) other = server_.Find(*to);
    });
    messageStarts_ = false;
    // A seat being closed is read no more: the close itself reads its answer.
    const bool readOn = ok && !stopReading_ && !closing_;
    if (!ok || !done) {
      if (readOn) Read();
      return;
    }
    messageStarts_ = true;
    const auto data = in_.cdata();
    const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
    // A room's seats share a lane, so the message is queued at once; a seat
    // handed over since is on another.
    const bool here = other && other->lane() == lane_;
    if (here)
      other->Queue(bytes, false, false);
    else if (other)
      asio::post(other->executor(),
                 [other, copy = std::string(bytes)] { other->SendBinary(copy); });
    in_.clear();
    // The next read goes before the write this message asks for: when the
    // last read carried more messages, the next one's handler then waits on
    // the lane ahead of that write, and both leave in it.
    if (readOn) Read();
    if (here) other->WriteSoon();
  }

  // `soon`: WriteSoon now, else the caller calls it.
  void Queue(std::string_view bytes, bool text, bool soon = true) {
    if (!accepted_ || closing_ || finished_) return;
    std::string copy;
    if (!spare_.empty()) {
      copy = std::move(spare_.back());
      spare_.pop_back();
    }
    copy.assign(bytes);
    queue_.push_back({std::move(copy), text});
    if (soon) WriteSoon();
  }

  // The queue is written after the handlers already waiting on the lane, with
  // what else they queue (the rest of a read that carried several messages).
  void WriteSoon() {
    if (!queue_.empty() && !writing_ && !pinging_ && !writeDue_) {
      writeDue_ = true;
      asio::post(executor_, [self = shared_from_this()] { self->WriteQueued(); });
    }
  }

  // Writes the queue's first message; while another waits behind it, the
  // stream holds it back to send with the next, so a queue leaves in one call.
  // A message counts as the seat's (its queue bound) until it reaches the
  // network: what was held is told to the rules with the write that sends it.
  void WriteNext() {
    if (queue_.empty() || closing_ || finished_ || pinging_) {
      writing_ = false;
      if (closeFor_ && !finished_) SendClose(*std::exchange(closeFor_, std::nullopt));
      return;
    }
    writing_ = true;
    if (queue_.size() > 1) ws_->next_layer().HoldNextWrite();
    ws_->text(queue_.front().text);
    ws_->async_write(
        asio::buffer(queue_.front().bytes), [self = shared_from_this()](error_code ec, size_t) {
          self->ws_->next_layer().ReleaseHold();
          if (ec) return self->Cut();
          Outgoing& sent = self->queue_.front();
          if (!sent.text) {
            ++self->sentMessages_;
            self->sentBytes_ += sent.bytes.size();
          }
          if (self->spare_.size() < kSpareBuffers && sent.bytes.capacity() <= kSpareBufferBytes)
            self->spare_.push_back(std::move(sent.bytes));
          self->queue_.pop_front();
          if (self->sentMessages_ > 0 && self->ws_->next_layer().HeldBytes() == 0) {
            self->server_.RulesLater([&](RelayCore& core) {
              core.Written(self->id_, self->sentBytes_, self->sentMessages_);
            });
            self->sentMessages_ = self->sentBytes_ = 0;
          }
          self->WriteNext();
        });
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    server_.Rules([&](RelayCore& core) {
      server_.Forget(id_);
      core.Gone(id_);
    });
  }

  struct Outgoing {
    std::string bytes;
    bool text;
  };
  Server& server_;
  SeatId id_;
  size_t lane_;
  asio::any_io_executor executor_;
  std::weak_ptr<Connection> successor_;  // the seat's connection after a handover
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::optional<http::request<http::empty_body>> request_;
  std::optional<websocket::stream<GatheringStream>> ws_;
  beast::flat_buffer in_;
  bool messageStarts_ = true;
  bool stopReading_ = false;  // a control frame inside the last read closed the seat
  std::deque<Outgoing> queue_;
  std::vector<std::string> spare_;           // buffers of messages sent, for the next
  size_t sentMessages_ = 0, sentBytes_ = 0;  // sent, not yet told to the rules
  bool writeDue_ = false;                    // WriteQueued is on its way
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
    Rules([](RelayCore& core) { core.CloseAll(RelayClose::kServerRestarting); });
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
      std::optional<SeatId> id;
      Rules([&](RelayCore& core) { id = core.Accept(address); });
      if (id) {
        socket.set_option(tcp::no_delay(true), peer);
        std::make_shared<Connection>(*this, *id, 0, std::move(socket))->Start();
      }
    }
    Accept();
  });
}

void Server::Tick() {
  std::vector<std::shared_ptr<Connection>> toPing;
  size_t connections = 0;
  const int64_t now = clock_.NowMs();
  const bool ping = now - lastPingMs_ >= options_.limits.pingEveryMs;
  if (ping) lastPingMs_ = now;
  Rules([&](RelayCore& core) {
    core.Tick();
    connections = core.Connections();
    if (ping)
      for (auto& [id, weak] : connections_)
        if (auto c = weak.lock()) toPing.push_back(std::move(c));
  });
  for (auto& c : toPing) asio::dispatch(c->executor(), [c] { c->Ping(); });
  if (stopping_ && connections == 0) {
    signals_.cancel();
    keepLanes_.clear();
    return;  // nothing left: the io_context runs out of work
  }
  timer_.expires_after(kTickEvery);
  timer_.async_wait([this](error_code ec) {
    if (!ec) Tick();
  });
}

// On the seat's lane: at once when this thread is its lane's (an action for the
// seat whose event is being handled, as with one thread), else queued there.
void Server::CarryOut(const std::shared_ptr<Connection>& c, Action a) {
  asio::dispatch(c->executor(), [c, a = std::move(a)] { c->Do(a); });
}

size_t Server::LaneFor(const std::string& target) const {
  const Target t = ReadTarget(target);
  if (lanes_.size() == 1 || t.kind == Target::Kind::kBad) return 0;
  const std::string_view route = std::string_view(t.code).substr(0, platform::net::kRouteChars);
  return std::hash<std::string_view>{}(route) % lanes_.size();
}

tcp::socket Server::MoveSocket(tcp::socket& from, size_t lane) {
  tcp::socket to(*lanes_[lane]);
  error_code ec;
  const auto protocol = from.local_endpoint(ec).protocol();
  // The same connection under a second descriptor; closing the first takes it
  // out of this lane's reactor.
  const int fd = ec ? -1 : ::dup(from.native_handle());
  from.close(ec);
  if (fd >= 0) {
    to.assign(protocol, fd, ec);
    if (ec) ::close(fd);
  }
  return to;
}

}  // namespace

int RunServer(const ServerOptions& options, EventLog& log) {
  std::vector<std::unique_ptr<asio::io_context>> lanes;
  std::vector<asio::io_context*> pointers;
  for (int i = 0; i < options.threads; ++i) {
    lanes.push_back(std::make_unique<asio::io_context>(1));
    pointers.push_back(lanes.back().get());
  }
  {
    Server server(pointers, options, log);
    if (!server.Listen()) return 1;
    std::vector<std::thread> more;
    for (size_t i = 1; i < lanes.size(); ++i)
      more.emplace_back([lane = lanes[i].get()] { lane->run(); });
    lanes[0]->run();
    for (auto& t : more) t.join();  // every thread is out of the server before it goes
  }
  log.Line("stopped");
  return 0;
}

}  // namespace relay
