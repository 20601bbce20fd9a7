/*
 * Makes transports and passes their calls to the Impl behind them. CreateRoom and JoinRoom differ
 * only in the path they ask for; Open picks the stream and starts it, and the connection then
 * advances only inside Service or Wait. Receive and the getters just read what those calls left in
 * the Impl.
 */
#include "net/websocket/websocket_transport.h"

#include <random>

#include "net/websocket/transport_impl.h"

namespace platform::net {
namespace {

// The route characters of a new room: any will do, they only spread rooms over relays.
std::string RandomRoute() {
  std::random_device random;
  std::string route;
  for (size_t i = 0; i < kRouteChars; ++i)
    route.push_back(kCrockfordDigits[random() % kCrockfordDigits.size()]);
  return route;
}

// Returns null, with `error` set by the stream's maker, when no stream could be made. Otherwise
// the connection has only been started, and later failures show in its state.
std::shared_ptr<WebSocketTransport::Impl> Open(const RelayUrl& relay, std::string target,
                                               const WebSocketOptions& options,
                                               std::string& error) {
  std::shared_ptr<WebSocketTransport::Impl> impl =
      relay.tls ? OpenTlsStream(options, error) : OpenPlainStream();
  if (impl) impl->Start(relay, std::move(target));
  return impl;
}

}  // namespace

WebSocketTransport::WebSocketTransport(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// `impl_` is not null here: both factories build a transport only around an Impl they got.
WebSocketTransport::~WebSocketTransport() { impl_->Goodbye(); }

std::shared_ptr<WebSocketTransport> WebSocketTransport::CreateRoom(const RelayUrl& relay,
                                                                   const WebSocketOptions& options,
                                                                   std::string& error) {
  // The constructor is private, which rules out std::make_shared, hence the plain `new`.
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
    // Quotes at most 64 characters, so a long input cannot swell the message.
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
// Takes the oldest packet without polling, so call it until it returns false after each Service or
// Wait. On false, `packet` is left untouched.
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
