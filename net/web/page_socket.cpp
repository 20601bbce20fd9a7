// The page's WebSocket to the relay, through emscripten's API to the browser's.
#include "net/web/page_socket.h"

#include <emscripten/websocket.h>

#include <random>

#include "net/packet.h"

namespace platform::net {
namespace {

constexpr size_t kMaxRelayChars = 512;

// Only ws:// and wss:// addresses of printable characters with a host, and no
// query or fragment of their own: the path under the relay's prefix is the
// protocol's.
bool UsableRelay(std::string_view relay) {
  if (relay.size() > kMaxRelayChars) return false;
  if (!relay.starts_with("ws://") && !relay.starts_with("wss://")) return false;
  const size_t host = relay.find("//") + 2;
  if (host >= relay.size() || relay[host] == '/') return false;
  for (char c : relay)
    if (c <= ' ' || c > '~' || c == '?' || c == '#' || c == '\\') return false;
  return true;
}

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
  static_cast<PageSocket*>(self)->Opened();
  return EM_TRUE;
}
EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
  static_cast<PageSocket*>(self)->Arrived(e->data, e->numBytes, e->isText);
  return EM_TRUE;
}
EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* self) {
  static_cast<PageSocket*>(self)->Ended(0, {});
  return EM_TRUE;
}
EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
  static_cast<PageSocket*>(self)->Ended(e->code, e->reason);
  return EM_TRUE;
}

}  // namespace

std::shared_ptr<PageSocket> PageSocket::CreateRoom(std::string_view relay, std::string& error) {
  // The routing characters only spread rooms over the relays.
  std::random_device device;
  std::string route;
  for (size_t i = 0; i < kRouteChars; ++i)
    route.push_back(kCrockfordDigits[device() % kCrockfordDigits.size()]);
  return Open(relay, true, route, error);
}

std::shared_ptr<PageSocket> PageSocket::JoinRoom(std::string_view relay, std::string_view code,
                                                 std::string& error) {
  if (!IsCrockford(code, kRoomCodeChars)) {
    error = "that is not a room code";
    return nullptr;
  }
  return Open(relay, false, code, error);
}

std::shared_ptr<PageSocket> PageSocket::Open(std::string_view relay, bool creator,
                                             std::string_view codeOrRoute, std::string& error) {
  if (!UsableRelay(relay)) {
    error = "the relay's address is not a ws:// or wss:// address";
    return nullptr;
  }
  if (!emscripten_websocket_is_supported()) {
    error = "this browser has no WebSocket";
    return nullptr;
  }
  // The address's own path, if any, is the relay's prefix.
  const size_t slash = relay.find('/', relay.find("//") + 2);
  std::string_view prefix =
      slash == std::string_view::npos ? kDefaultRelayPrefix : relay.substr(slash);
  while (prefix.ends_with("/")) prefix.remove_suffix(1);
  std::string url(relay.substr(0, slash));
  url += creator ? NewRoomPath(prefix, codeOrRoute) : JoinRoomPath(prefix, codeOrRoute);

  std::shared_ptr<PageSocket> s(new PageSocket);
  s->creator_ = creator;
  if (!creator) s->room_ = codeOrRoute;
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
  if (socket <= 0) {
    error = "the browser would not open a WebSocket to " + url;
    return nullptr;
  }
  s->socket_ = socket;
  // The callbacks hold a plain pointer: the destructor deletes the socket, and
  // its callbacks with it, before the object goes.
  emscripten_websocket_set_onopen_callback(socket, s.get(), OnOpen);
  emscripten_websocket_set_onmessage_callback(socket, s.get(), OnMessage);
  emscripten_websocket_set_onerror_callback(socket, s.get(), OnError);
  emscripten_websocket_set_onclose_callback(socket, s.get(), OnClose);
  return s;
}

PageSocket::~PageSocket() {
  if (socket_ <= 0) return;
  if (state_ != State::kClosed) emscripten_websocket_close(socket_, 1000, "");
  emscripten_websocket_delete(socket_);
}

void PageSocket::Opened() {
  if (state_ == State::kConnecting) state_ = State::kOpen;
}

void PageSocket::Arrived(const uint8_t* data, uint32_t bytes, bool text) {
  if (state_ == State::kClosed) return;
  if (!text) {
    // A datagram is never larger than the codec's packet; a larger one is not
    // the other copy's (the session would refuse it anyway) and is dropped.
    if (state_ != State::kPaired || bytes > kMaxPacketBytes) return;
    if (queue_.size() >= kMaxQueuedMessages) return Close("the other player sends far too much");
    queue_.emplace_back(data, data + bytes);
    return;
  }
  // Text arrives with its terminating zero.
  std::string_view words(reinterpret_cast<const char*>(data), bytes);
  while (!words.empty() && words.back() == '\0') words.remove_suffix(1);
  if (words == kPairedMessage && state_ == State::kOpen && !room_.empty()) {
    state_ = State::kPaired;
  } else if (creator_ && room_.empty() && state_ == State::kOpen &&
             words.starts_with(kRoomMessage) &&
             IsCrockford(words.substr(kRoomMessage.size()), kRoomCodeChars)) {
    room_ = words.substr(kRoomMessage.size());
  } else {
    Close("the relay said something this game does not know");
  }
}

void PageSocket::Ended(uint16_t code, std::string_view /*reason*/) {
  if (state_ == State::kClosed) return;
  // The relay's own words are written once, in relay_protocol; its close
  // frame's text is not trusted to be them.
  relayReason_ = RelayCloseFromCode(code);
  closeReason_ =
      relayReason_ ? std::string(RelayCloseText(*relayReason_)) : "the link to the relay is lost";
  state_ = State::kClosed;
}

void PageSocket::Close(std::string_view why) {
  closeReason_ = why;
  state_ = State::kClosed;
  emscripten_websocket_close(socket_, 1000, "");
}

void PageSocket::Send(std::span<const uint8_t> packet) {
  // Before the pairing the relay would drop it; so does the page, as a lost
  // datagram.
  if (state_ != State::kPaired) return;
  emscripten_websocket_send_binary(socket_, const_cast<uint8_t*>(packet.data()),
                                   static_cast<uint32_t>(packet.size()));
}

bool PageSocket::Receive(std::vector<uint8_t>& packet) {
  if (queue_.empty()) return false;
  packet = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

}  // namespace platform::net
