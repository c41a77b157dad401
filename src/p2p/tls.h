// TLS 1.3 over QUIC with raw public keys (RFC 7250): each side presents its Ed25519 endpoint key;
// the dialler pins the key it expects and the acceptor reports the key the client presented.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include "p2p/keys.h"
#include "util/error.h"

namespace p2p::tls {

// The ciphers offered, AES-128-GCM first: it costs less per byte than GnuTLS's default first
// choice, AES-256-GCM, and with the peers on CPUs of their own the encryption of each packet is
// a large part of what bounds a large file's rate. The other ciphers stay, so either side may be
// of an older build. Appended to a priority string.
inline constexpr const char* kCipherOrder =
    "-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:+AES-128-CCM:+AES-256-CCM:"
    "+AES-256-CBC:+AES-128-CBC";

// The endpoint's own key as TLS credentials, shared by all its sessions.
class Credentials {
 public:
  static util::Result<std::shared_ptr<Credentials>> create(const SecretKey& key);
  ~Credentials();
  Credentials(const Credentials&) = delete;
  Credentials& operator=(const Credentials&) = delete;
  gnutls_certificate_credentials_t get() const { return cred_; }

 private:
  Credentials() = default;
  gnutls_certificate_credentials_t cred_ = nullptr;
};

// Per-connection peer check state; it must outlive the session.
struct PeerCheck {
  ngtcp2_crypto_conn_ref conn_ref{};
  std::optional<EndpointId> expected;  // dialler: the id it dials
  std::optional<EndpointId> remote;    // set once the peer's key has been received and accepted
  std::string failure;                 // why the peer's key was refused
};

class Session {
 public:
  Session() = default;
  ~Session();
  Session(Session&& other) noexcept : session_(std::exchange(other.session_, nullptr)) {}
  Session& operator=(Session&& other) noexcept {
    std::swap(session_, other.session_);
    return *this;
  }
  gnutls_session_t get() const { return session_; }
  // The negotiated ALPN, empty when none.
  std::string selected_alpn() const;

  static util::Result<Session> client(const Credentials& cred, const std::string& alpn,
                                      PeerCheck* check);
  static util::Result<Session> server(const Credentials& cred,
                                      const std::vector<std::string>& alpns, PeerCheck* check);

 private:
  explicit Session(gnutls_session_t s) : session_(s) {}
  gnutls_session_t session_ = nullptr;
};

// "no_application_protocol" and the like for a TLS alert number.
std::string alert_name(uint8_t alert);

}  // namespace p2p::tls
