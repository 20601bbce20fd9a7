// ws://: the WebSocket straight over TCP.
#include "net/websocket/websocket_stream.h"

namespace platform::net {

std::shared_ptr<WebSocketTransport::Impl> OpenPlainStream() {
  return std::make_shared<detail::StreamImpl<detail::beast::tcp_stream>>();
}

}  // namespace platform::net
