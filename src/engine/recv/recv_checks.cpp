#include "engine/recv/recv_checks.h"

#include <cstdlib>

#include "util/utf8.h"

namespace engine {

util::Result<RecvDerived> check_recv_options(const RecvOptions& o) {
  RecvDerived d;
  d.lan_only = o.relay.kind == RelayChoice::Kind::LanOnly;
  if (d.lan_only && (o.claim_code || o.room_code || o.room || o.identity_code)) {
    return util::fail("LAN-only mode cannot use remote pairing or identity services");
  }
  if (!d.lan_only) {
    d.identity_code = o.identity_code;
    // A host whose receiver has no identity code registers none.
    if (!d.identity_code && o.lan_identity && !o.lan_identity->identity_code.empty()) {
      d.identity_code = o.lan_identity->identity_code;
    }
    d.identity_token = o.identity_token;
    if (!d.identity_token && o.lan_identity && o.lan_identity->identity_edit_token) {
      d.identity_token = o.lan_identity->identity_edit_token;
    }
    if (!d.identity_token) {
      const char* env = std::getenv("KAVRI_IDENTITY_TOKEN");
      if (env && utf8::is_valid(env)) d.identity_token = std::string(env);
    }
  }
  d.token_channel = std::getenv("KAVRI_IDENTITY_TOKEN_IPC") != nullptr;
  if (o.room_code) {
    if (o.claim_code || o.room) {
      return util::fail("--room-code cannot be combined with --claim or --room");
    }
    if (!o.loop)
      return util::fail("--room-code requires --loop so the receive endpoint stays available");
    if (d.identity_code) return util::fail("--identity-code cannot be combined with room codes");
  } else if (o.room_token) {
    return util::fail("--room-token requires --room-code");
  }
  if (!d.identity_code && d.identity_token) {
    return util::fail("--identity-token requires --identity-code");
  }
  if (d.identity_code && !o.room_code) {
    if (o.claim_code || o.room)
      return util::fail("--identity-code cannot be combined with room codes");
    if (!d.identity_token && !d.token_channel) {
      return util::fail("registering an identity code requires the desktop token channel");
    }
    if (!o.loop)
      return util::fail("--identity-code requires --loop so identity heartbeats can continue");
  }
  return d;
}

}  // namespace engine
