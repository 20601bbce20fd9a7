#include "net/websocket/tls_refusal.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace platform::net {

std::string TlsFailureWords(const TlsFailure& failure, const std::string& host,
                            const std::string& caFile) {
  const std::string cert = "the relay's certificate ";
  switch (failure.verifyResult) {
    case X509_V_OK:
      break;
    // No chain up to an authority this copy was told to trust: a relay with a
    // private authority reached without it, or the wrong authority given.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
      return caFile.empty() ? cert +
                                  "is not from an authority this computer trusts (--relay-ca FILE "
                                  "names the relay's own)"
                            : cert + "is not from the authority in " + caFile;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return cert + "names another server than " + host;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return cert + "has expired (or this computer's clock is wrong)";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return cert + "is not valid yet (or this computer's clock is wrong)";
    default:
      return cert + "is refused: " + X509_verify_cert_error_string(failure.verifyResult);
  }
  // A server without TLS answers the greeting in its own protocol, or hangs up.
  if (failure.sslReason == SSL_R_WRONG_VERSION_NUMBER || failure.cutShort)
    return "the relay at " + host + " did not answer in TLS (a ws:// relay?)";
  return "no secure link to the relay: " + failure.detail;
}

}  // namespace platform::net
