#pragma once
// A seat's TCP stream under its WebSocket, which can hold one write back: the
// frame is copied and reported written, and goes to the network with the next
// write, in the same system call. On loopback, and on any host, a send's cost
// is mostly per call (the TCP segment, and on loopback the receiver's side of
// it), so a seat with several messages waiting gets them for the cost of one.
//
// Every write on the stream passes through here, Beast's own control frames
// too (pong, close), one at a time as Beast writes them, so the bytes leave in
// the order they were written whatever holds one back. Holding is asked for one
// write at a time (HoldNextWrite) and ends with that write, so nothing stays
// held once the writer stops: a close frame held behind a message still goes
// before the connection is torn down (async_teardown below).
#include <cstddef>
#include <utility>
#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_cat.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace relay {

class GatheringStream {
 public:
  using next_layer_type = boost::beast::tcp_stream;
  using executor_type = next_layer_type::executor_type;

  explicit GatheringStream(next_layer_type&& next) : next_(std::move(next)) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  next_layer_type& next_layer() noexcept { return next_; }
  const next_layer_type& next_layer() const noexcept { return next_; }

  // The next write is kept here until the one after it (or the teardown).
  void HoldNextWrite() { hold_ = true; }
  // Takes back a hold no write has used.
  void ReleaseHold() { hold_ = false; }
  // Bytes written to this stream that have not reached the network yet.
  size_t HeldBytes() const { return held_.size(); }
  // Puts what is held on the network, with `then(ec)` after.
  template <class Handler>
  void Flush(Handler&& then) {
    boost::asio::async_write(
        next_, boost::asio::buffer(held_),
        [this, then = std::forward<Handler>(then)](boost::beast::error_code ec, size_t) mutable {
          Clear();
          then(ec);
        });
  }

  template <class MutableBuffers, class ReadHandler>
  auto async_read_some(const MutableBuffers& buffers, ReadHandler&& handler) {
    return next_.async_read_some(buffers, std::forward<ReadHandler>(handler));
  }

  template <class ConstBuffers, class WriteHandler>
  auto async_write_some(const ConstBuffers& buffers, WriteHandler&& handler) {
    return boost::asio::async_initiate<WriteHandler, void(boost::beast::error_code, size_t)>(
        [this](auto done, const ConstBuffers& from) { Write(from, std::move(done)); }, handler,
        buffers);
  }

 private:
  // A long queue's worth of room is not kept for the seat's whole life.
  static constexpr size_t kKeptBytes = 4096;
  void Clear() {
    held_.clear();
    if (held_.capacity() > kKeptBytes) held_ = {};
  }

  template <class ConstBuffers, class Handler>
  void Write(const ConstBuffers& buffers, Handler done) {
    namespace asio = boost::asio;
    const size_t n = asio::buffer_size(buffers);
    if (std::exchange(hold_, false)) {
      const size_t at = held_.size();
      held_.resize(at + n);
      asio::buffer_copy(asio::buffer(held_.data() + at, n), buffers);
      asio::post(next_.get_executor(),
                 boost::beast::bind_front_handler(std::move(done), boost::beast::error_code{}, n));
      return;
    }
    if (held_.empty()) return next_.async_write_some(buffers, std::move(done));
    // What is held goes first, in the same call; the writer hears of its own
    // bytes only, all of them.
    asio::async_write(
        next_, boost::beast::buffers_cat(asio::buffer(held_), buffers),
        [this, n, done = std::move(done)](boost::beast::error_code ec, size_t) mutable {
          Clear();
          done(ec, ec ? 0 : n);
        });
  }

  next_layer_type next_;
  std::vector<char> held_;
  bool hold_ = false;
};

// Beast's WebSocket tears the connection down through this: what is held
// (a close frame behind a message) goes first.
template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, GatheringStream& stream,
                    TeardownHandler&& handler) {
  using boost::beast::websocket::async_teardown;
  stream.ReleaseHold();
  if (stream.HeldBytes() == 0)
    return async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
  stream.Flush([role, &stream, handler = std::forward<TeardownHandler>(handler)](
                   boost::beast::error_code ec) mutable {
    if (ec) return handler(ec);
    async_teardown(role, stream.next_layer(), std::move(handler));
  });
}

}  // namespace relay
