/*
 * Builds GnuTLS sessions for QUIC in which each side is identified by an Ed25519 key instead of a
 * certificate chain. Credentials load the endpoint's key once, and the client and server factories
 * share one setup step, then add their ngtcp2 hooks and ALPN list. During the handshake GnuTLS
 * calls back into the peer check, which reads the key presented, compares it with the expected one
 * if there is one, and leaves either the id or a reason in the caller's PeerCheck. Sessions hold
 * raw pointers to that PeerCheck and to the credentials, so both must outlive them.
 */
#include "p2p/tls.h"

#include <cstring>

#include <gnutls/abstract.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include "util/guarded_call.h"

namespace p2p::tls {
namespace {

// TLS 1.3 only, no middlebox compatibility records (QUIC carries no ChangeCipherSpec), raw public
// keys as the only certificate type in both directions, and the cheaper cipher first.
const std::string& priority() {
  // The string is read left to right: NORMAL's versions and certificate types are cleared before
  // the wanted ones are added. The cipher list comes last so that its own -CIPHER-ALL clears what
  // NORMAL brought in.
  static const std::string text =
      std::string(
          "%DISABLE_TLS13_COMPAT_MODE:NORMAL:-VERS-ALL:+VERS-TLS1.3:-CTYPE-ALL:"
          "+CTYPE-CLI-RAWPK:+CTYPE-SRV-RAWPK:") +
      kCipherOrder;
  return text;
}

util::Error tls_error(const char* what, int rc) {
  return util::Error(std::string(what) + ": " + gnutls_strerror(rc));
}

// Returns the peer's id, or nothing with the reason in `failure`, which verify_peer passes on
// unchanged.
std::optional<EndpointId> peer_key(gnutls_session_t s, std::string& failure) {
  if (gnutls_certificate_type_get2(s, GNUTLS_CTYPE_PEERS) != GNUTLS_CRT_RAWPK) {
    failure = "peer did not present a raw public key";
    return std::nullopt;
  }
  unsigned count = 0;
  // The array belongs to the session and is not freed here.
  const gnutls_datum_t* certs = gnutls_certificate_get_peers(s, &count);
  if (!certs || count != 1) {
    failure = "peer presented no public key";
    return std::nullopt;
  }
  gnutls_pubkey_t pub = nullptr;
  if (gnutls_pubkey_init(&pub) < 0) {
    failure = "out of memory";
    return std::nullopt;
  }
  std::optional<EndpointId> out;
  gnutls_ecc_curve_t curve{};
  gnutls_datum_t x{};
  // A raw public key arrives as a DER-encoded SubjectPublicKeyInfo, hence the DER format. If the
  // import fails, the export is skipped and x.data stays null, which gnutls_free accepts.
  if (gnutls_pubkey_import(pub, &certs[0], GNUTLS_X509_FMT_DER) < 0 ||
      gnutls_pubkey_export_ecc_raw(pub, &curve, &x, nullptr) < 0) {
    failure = "peer's public key could not be read";
  } else if (curve != GNUTLS_ECC_CURVE_ED25519 || x.size != 32) {
    failure = "peer's public key is not an Ed25519 key";
  } else {
    // Curve and size have both been checked by now, so exactly 32 bytes are there to copy.
    std::array<uint8_t, 32> bytes;
    std::memcpy(bytes.data(), x.data, 32);
    out = EndpointId(bytes);
  }
  gnutls_free(x.data);
  gnutls_pubkey_deinit(pub);
  return out;
}

// Runs when the peer's Certificate message arrives; the handshake then checks its signature.
// GnuTLS is C: whatever throws here fails the handshake instead of unwinding through it.
int verify_peer(gnutls_session_t s) noexcept {
  auto* check = static_cast<PeerCheck*>(gnutls_db_get_ptr(s));
  auto body = [&] {
    auto id = peer_key(s, check->failure);
    if (!id) return -1;
    // With no expected id, as on an accepting side, any well-formed Ed25519 key passes and is
    // merely reported.
    if (check->expected && *check->expected != *id) {
      check->failure = "remote endpoint id " + id->to_hex() + " does not match the expected id " +
                       check->expected->to_hex();
      return -1;
    }
    // Set only after the comparison, so a mismatched key never appears as the remote id.
    check->remote = *id;
    return 0;
  };
  return util::call_guarded(-1, body, [check](std::string_view why) {
    check->failure = "peer check failed: " + std::string(why);
  });
}

util::Result<gnutls_session_t> new_session(const Credentials& cred, unsigned flags,
                                           PeerCheck* check) {
  gnutls_session_t s = nullptr;
  // Raw keys must be enabled here as well as in the priority string. QUIC does not use TLS's
  // EndOfEarlyData message, so it is turned off.
  int rc = gnutls_init(&s, flags | GNUTLS_ENABLE_RAWPK | GNUTLS_NO_END_OF_EARLY_DATA);
  if (rc < 0) return util::fail(tls_error("create TLS session", rc));
  const char* err_pos = nullptr;
  if ((rc = gnutls_priority_set_direct(s, priority().c_str(), &err_pos)) < 0 ||
      (rc = gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, cred.get())) < 0) {
    // No Session owns the handle yet, so it is released by hand.
    gnutls_deinit(s);
    return util::fail(tls_error("configure TLS session", rc));
  }
  // ngtcp2 finds its connection through the session pointer; the peer check rides on the
  // (otherwise unused) session-cache pointer.
  gnutls_session_set_ptr(s, &check->conn_ref);
  // verify_peer gets this pointer back through gnutls_db_get_ptr, so the PeerCheck must also stay
  // at the same address.
  gnutls_db_set_ptr(s, check);
  gnutls_session_set_verify_function(s, verify_peer);
  return s;
}

}  // namespace

util::Result<std::shared_ptr<Credentials>> Credentials::create(const SecretKey& key) {
  // From here the shared pointer owns cred_, so each early return below frees it through the
  // destructor.
  std::shared_ptr<Credentials> out(new Credentials());
  int rc = gnutls_certificate_allocate_credentials(&out->cred_);
  if (rc < 0) return util::fail(tls_error("allocate TLS credentials", rc));
  gnutls_privkey_t priv = nullptr;
  gnutls_pubkey_t pub = nullptr;
  if ((rc = gnutls_privkey_init(&priv)) < 0) return util::fail(tls_error("create key", rc));
  auto pk = key.public_key().bytes();
  auto seed = key.seed();
  gnutls_datum_t x{pk.data(), 32};
  gnutls_datum_t k{seed.data(), 32};
  // An Ed25519 public key has a single coordinate, so y is null; k is the private seed.
  rc = gnutls_privkey_import_ecc_raw(priv, GNUTLS_ECC_CURVE_ED25519, &x, nullptr, &k);
  std::memset(seed.data(), 0, seed.size());
  if (rc < 0 || (rc = gnutls_pubkey_init(&pub)) < 0 ||
      (rc = gnutls_pubkey_import_privkey(pub, priv, 0, 0)) < 0) {
    // pub is still null if the private key import or the init failed.
    if (pub) gnutls_pubkey_deinit(pub);
    gnutls_privkey_deinit(priv);
    return util::fail(tls_error("import endpoint key", rc));
  }
  gnutls_pcert_st pcert;
  if ((rc = gnutls_pcert_import_rawpk(&pcert, pub, 0)) < 0) {
    gnutls_pubkey_deinit(pub);
    gnutls_privkey_deinit(priv);
    return util::fail(tls_error("import endpoint public key", rc));
  }
  // On success the credentials own the certificate and the key.
  if ((rc = gnutls_certificate_set_key(out->cred_, nullptr, 0, &pcert, 1, priv)) < 0) {
    // The imported pcert has taken over pub, so releasing it releases pub too; a separate deinit
    // would free it twice.
    gnutls_pcert_deinit(&pcert);
    gnutls_privkey_deinit(priv);
    return util::fail(tls_error("set endpoint key", rc));
  }
  return out;
}

Credentials::~Credentials() {
  if (cred_) gnutls_certificate_free_credentials(cred_);
}

Session::~Session() {
  // The handle is null in a default-constructed or moved-from Session.
  if (session_) gnutls_deinit(session_);
}

std::string Session::selected_alpn() const {
  gnutls_datum_t proto{};
  if (gnutls_alpn_get_selected_protocol(session_, &proto) != 0) return {};
  // The name is copied because proto points into memory owned by the session.
  return std::string(reinterpret_cast<const char*>(proto.data), proto.size);
}

util::Result<Session> Session::client(const Credentials& cred, const std::string& alpn,
                                      PeerCheck* check) {
  KZ_TRY(gnutls_session_t s, new_session(cred, GNUTLS_CLIENT, check));
  // Wrapped at once, so the error returns below release the handle.
  Session session(s);
  if (ngtcp2_crypto_gnutls_configure_client_session(s) != 0)
    return util::fail("configure QUIC TLS client session");
  gnutls_datum_t proto{reinterpret_cast<unsigned char*>(const_cast<char*>(alpn.data())),
                       unsigned(alpn.size())};
  if (int rc = gnutls_alpn_set_protocols(s, &proto, 1, GNUTLS_ALPN_MANDATORY); rc < 0)
    return util::fail(tls_error("set ALPN", rc));
  return session;
}

util::Result<Session> Session::server(const Credentials& cred,
                                      const std::vector<std::string>& alpns, PeerCheck* check) {
  KZ_TRY(gnutls_session_t s, new_session(cred, GNUTLS_SERVER | GNUTLS_NO_AUTO_SEND_TICKET, check));
  Session session(s);
  if (ngtcp2_crypto_gnutls_configure_server_session(s) != 0)
    return util::fail("configure QUIC TLS server session");
  // A server does not ask for a client certificate by default; requiring one makes the client
  // present its key.
  gnutls_certificate_server_set_request(s, GNUTLS_CERT_REQUIRE);
  std::vector<gnutls_datum_t> protos;
  for (const auto& a : alpns)
    protos.push_back(
        {reinterpret_cast<unsigned char*>(const_cast<char*>(a.data())), unsigned(a.size())});
  // The server's order decides: with alpns {"a", "b"} and a client offering b then a, "a" is
  // chosen. Without a match the handshake fails.
  if (int rc = gnutls_alpn_set_protocols(s, protos.data(), unsigned(protos.size()),
                                         GNUTLS_ALPN_MANDATORY | GNUTLS_ALPN_SERVER_PRECEDENCE);
      rc < 0)
    return util::fail(tls_error("set ALPN", rc));
  return session;
}

std::string alert_name(uint8_t alert) {
  static const std::pair<uint8_t, const char*> kNames[] = {
      {40, "handshake_failure"},   {42, "bad_certificate"},       {43, "unsupported_certificate"},
      {46, "certificate_unknown"}, {47, "illegal_parameter"},     {50, "decode_error"},
      {51, "decrypt_error"},       {70, "protocol_version"},      {80, "internal_error"},
      {109, "missing_extension"},  {116, "certificate_required"}, {120, "no_application_protocol"},
  };
  // Alert 120 gives "no_application_protocol (120)"; one not in the table, such as 48, gives just
  // "48".
  for (const auto& [code, name] : kNames) {
    if (code == alert) return std::string(name) + " (" + std::to_string(alert) + ")";
  }
  return std::to_string(alert);
}

}  // namespace p2p::tls
