// wss://: the WebSocket over TLS, the relay's certificate checked against the
// system's store or a CA file, and its name against the relay's host.
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/websocket/websocket_stream.h"

namespace platform::net {
namespace {

namespace ssl = detail::asio::ssl;
using TlsOverTcp = detail::beast::ssl_stream<detail::beast::tcp_stream>;

// The TLS settings, held ahead of the stream that uses them (a base is built
// before the members and bases after it).
struct TlsSettings {
  explicit TlsSettings(ssl::context c) : context(std::move(c)) {}
  ssl::context context;
};

class TlsStreamImpl final : private TlsSettings, public detail::StreamImpl<TlsOverTcp> {
 public:
  explicit TlsStreamImpl(ssl::context c)
      : TlsSettings(std::move(c)), detail::StreamImpl<TlsOverTcp>(context) {}

 private:
  void Secure() override {
    auto& tls = ws_.next_layer();
    if (!SSL_set_tlsext_host_name(tls.native_handle(), sni_.c_str()))
      return Fail("cannot name the relay " + sni_ + " to TLS");
    tls.set_verify_callback(ssl::host_name_verification(sni_));
    tls.async_handshake(ssl::stream_base::client, [this](detail::error_code ec) {
      if (ec) return Fail("the relay's certificate is not trusted, or TLS failed: " + ec.message());
      Handshake();
    });
  }
};

}  // namespace

std::shared_ptr<WebSocketTransport::Impl> OpenTlsStream(const WebSocketOptions& options,
                                                        std::string& error) {
  ssl::context context(ssl::context::tls_client);
  detail::error_code ec;
  context.set_verify_mode(ssl::verify_peer, ec);
  if (options.caFile.empty())
    context.set_default_verify_paths(ec);
  else if (!ec)
    context.load_verify_file(options.caFile, ec);
  if (ec) {
    error = options.caFile.empty()
                ? "cannot read the system's certificates: " + ec.message()
                : "cannot read the CA file '" + options.caFile + "': " + ec.message();
    return nullptr;
  }
  return std::make_shared<TlsStreamImpl>(std::move(context));
}

}  // namespace platform::net
