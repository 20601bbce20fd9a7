#pragma once
// Why a secure link to the relay could not be made, in a player's words: the
// certificate check's verdict when the certificate was the trouble, else what
// went wrong in TLS's handshake. The one home of these words.
#include <string>

namespace platform::net {

struct TlsFailure {
  long verifyResult = 0;  // OpenSSL's X509_V_* verdict on the relay's certificate (0: no fault)
  int sslReason = 0;      // OpenSSL's reason code for the handshake's error, 0 if it gave none
  bool cutShort = false;  // the relay closed the connection in the midst of the handshake
  std::string detail;     // the handshake error's own words, for a fault named nowhere below
};

// `host`: the relay's host as the player named it; `caFile`: the authority the
// player gave (--relay-ca), empty for the system's store.
std::string TlsFailureWords(const TlsFailure& failure, const std::string& host,
                            const std::string& caFile);

}  // namespace platform::net
