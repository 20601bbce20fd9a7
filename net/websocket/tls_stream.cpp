// wss://: the WebSocket over TLS, the relay's certificate checked against the
// system's store or a CA file, and its name against the relay's host.
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/websocket/tls_refusal.h"
#include "net/websocket/websocket_stream.h"

namespace platform::net {
namespace {

namespace ssl = detail::asio::ssl;
using TlsOverTcp = detail::beast::ssl_stream<detail::beast::tcp_stream>;

// The TLS settings, held ahead of the stream that uses them (a base is built
// before the members and bases after it).
struct TlsSettings {
  TlsSettings(ssl::context c, std::string ca) : context(std::move(c)), caFile(std::move(ca)) {}
  ssl::context context;
  std::string caFile;  // the authority the player named, empty for the system's store
};

class TlsStreamImpl final : private TlsSettings, public detail::StreamImpl<TlsOverTcp> {
 public:
  TlsStreamImpl(ssl::context c, std::string ca)
      : TlsSettings(std::move(c), std::move(ca)), detail::StreamImpl<TlsOverTcp>(context) {}

 private:
  void Secure() override {
    SSL* tls = ws_.next_layer().native_handle();
    // OpenSSL checks the name itself, so that a mismatch is its verdict, told
    // apart from an unknown authority. An address is matched as one and is
    // never sent as the server's name (TLS names hosts only).
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls), sni_.c_str()) != 1) {
      if (!SSL_set_tlsext_host_name(tls, sni_.c_str()) || SSL_set1_host(tls, sni_.c_str()) != 1)
        return Fail("cannot name the relay " + sni_ + " to TLS");
    }
    ws_.next_layer().async_handshake(ssl::stream_base::client, [this](detail::error_code ec) {
      if (ec) return Fail(TlsFailureWords(Failure(ec), sni_, caFile));
      Handshake();
    });
  }

  TlsFailure Failure(const detail::error_code& ec) {
    TlsFailure f;
    f.verifyResult = SSL_get_verify_result(ws_.next_layer().native_handle());
    if (ec.category() == detail::asio::error::get_ssl_category())
      f.sslReason = ERR_GET_REASON(static_cast<unsigned long>(ec.value()));
    f.cutShort = ec == ssl::error::stream_truncated;
    f.detail = ec.message();
    return f;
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
  return std::make_shared<TlsStreamImpl>(std::move(context), options.caFile);
}

}  // namespace platform::net
