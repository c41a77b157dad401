/*
 * Derives Ed25519 keys from 32-byte seeds with libsodium and turns endpoint ids into hex and back.
 * A generated key goes through the seed constructor too, so public_ is derived from seed_
 * whichever way a key is made.
 */
#include "p2p/keys.h"

#include <cstring>
#include <stdexcept>

#include <sodium.h>

#include "util/encoding.h"

namespace p2p {
namespace {

void ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium failed to initialise");
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EndpointId::to_hex() const {
  return util::hex(bytes_);
}

std::optional<EndpointId> EndpointId::from_hex(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  std::array<uint8_t, 32> bytes;
  for (size_t i = 0; i < 32; ++i) {
    int hi = hex_value(text[2 * i]), lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "9f" gives 9 << 4 | 15 = 159. Upper-case digits are taken
    // too, though to_hex writes lower case.
    bytes[i] = uint8_t(hi << 4 | lo);
  }
  return EndpointId(bytes);
}

SecretKey::SecretKey(const std::array<uint8_t, 32>& seed) : seed_(seed) {
  ensure_sodium();
  std::array<uint8_t, 32> pk;
  std::array<uint8_t, 64> sk;
  crypto_sign_seed_keypair(pk.data(), sk.data(), seed_.data());
  // Wipes the stack copy of the secret; expanded() rebuilds it from seed_ and public_.
  sodium_memzero(sk.data(), sk.size());
  public_ = EndpointId(pk);
}

SecretKey SecretKey::generate() {
  ensure_sodium();
  std::array<uint8_t, 32> seed;
  randombytes_buf(seed.data(), seed.size());
  return SecretKey(seed);
}

std::array<uint8_t, 64> SecretKey::expanded() const {
  std::array<uint8_t, 64> out;
  std::memcpy(out.data(), seed_.data(), 32);
  std::memcpy(out.data() + 32, public_.bytes().data(), 32);
  return out;
}

}  // namespace p2p
