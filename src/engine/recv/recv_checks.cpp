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
    d.identity_token = o.identity_token;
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

uint64_t announcement_startup_delay_seconds(const char* value) {
  constexpr uint64_t kDefault = 20;
  if (!value) return kDefault;
  std::string_view t = value;
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return kDefault;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return kDefault;
    if (v > (uint64_t(INT64_MAX) - uint64_t(c - '0')) / 10) return kDefault;
    v = v * 10 + uint64_t(c - '0');
  }
  if (negative) return 0;
  return std::min<uint64_t>(v, 120);
}

}  // namespace engine
