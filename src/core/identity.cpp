#include "core/identity.h"

#include <unistd.h>

#include <cstdlib>

#include <fmt/format.h>

#include "core/output.h"
#include "platform/system_identity.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace engine {
namespace {

constexpr const char* kSecretEnv = "KAVRI_ENDPOINT_SECRET";
constexpr const char* kFallbackName = "RarorUvud";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !utf8::is_valid(v)) return std::nullopt;
  return std::string(v);
}

// A name source's text, trimmed, or none when it is empty.
std::optional<std::string> usable(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  std::string valid = utf8::to_valid(*text);
  std::string_view trimmed = util::trim(valid);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

util::Result<std::array<uint8_t, 32>> hex_decode_32(std::string_view text) {
  std::string_view t = util::trim(text);
  if (t.size() != 64)
    return util::fail(fmt::format("secret must be 64 hex chars, got {}", t.size()));
  std::array<uint8_t, 32> out;
  for (size_t i = 0; i < 32; ++i) {
    int hi = hex_digit(t[2 * i]), lo = hex_digit(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return util::fail("secret is not valid hex");
    out[i] = uint8_t(hi << 4 | lo);
  }
  return out;
}

util::Result<p2p::SecretKey> load_secret_key() {
  auto value = env_text(kSecretEnv);
  if (!value) {
    log_line("identity: unique temporary endpoint key for this process");
    return p2p::SecretKey::generate();
  }
  KZ_TRY(auto seed, util::with_context(hex_decode_32(*value), kSecretEnv));
  log_line(fmt::format("identity: from {} env", kSecretEnv));
  return p2p::SecretKey(seed);
}

std::optional<std::string> identity_endpoint_id_from_secret(std::string_view text) {
  auto seed = hex_decode_32(text);
  if (!seed) return std::nullopt;
  return p2p::SecretKey(*seed).public_key().to_hex();
}

std::string generate_secret_key_hex() {
  return util::hex(p2p::SecretKey::generate().seed());
}

std::optional<std::string> machine_id_hash() {
  auto id = platform::machine_unique_id();
  if (!id) return std::nullopt;
  std::string_view trimmed = util::trim(*id);
  if (trimmed.empty()) return std::nullopt;
  return util::hex(util::sha256(trimmed));
}

std::string normalized_device_label(std::string_view text) {
  std::string valid = utf8::to_valid(text);
  std::u32string chars = utf8::decode_lossy(util::trim(valid));
  std::u32string kept;
  for (char32_t c : chars) {
    if (utf8::is_control(c)) continue;
    if (kept.size() == 64) break;
    kept.push_back(c);
  }
  if (kept.empty()) return kFallbackName;
  return utf8::encode(kept);
}

std::string default_device_name() {
  if (auto name = usable(platform::computer_name())) return normalized_device_label(*name);
  char buf[256];
  if (::gethostname(buf, sizeof buf) == 0) {
    size_t len = 0;
    while (len < sizeof buf && buf[len] != '\0') ++len;
    if (auto name = usable(std::string(buf, len))) return normalized_device_label(*name);
  }
  for (const char* var : {"COMPUTERNAME", "HOSTNAME"}) {
    if (const char* v = std::getenv(var)) return normalized_device_label(v);
  }
  return kFallbackName;
}

std::string local_device_name() {
  if (auto name = env_text("KAVRI_DEVICE_NAME")) {
    if (!util::trim(*name).empty()) return normalized_device_label(*name);
  }
  return default_device_name();
}

}  // namespace engine
