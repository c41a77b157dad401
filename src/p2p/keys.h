// Endpoint identities: an Ed25519 secret key (from a 32-byte seed) and the public key that is the
// endpoint id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace p2p {

class EndpointId {
 public:
  EndpointId() = default;
  explicit EndpointId(const std::array<uint8_t, 32>& bytes) : bytes_(bytes) {}
  const std::array<uint8_t, 32>& bytes() const { return bytes_; }
  // 64 lower-case hex digits.
  std::string to_hex() const;
  static std::optional<EndpointId> from_hex(std::string_view text);
  friend bool operator==(const EndpointId&, const EndpointId&) = default;
  friend auto operator<=>(const EndpointId&, const EndpointId&) = default;

 private:
  std::array<uint8_t, 32> bytes_{};
};

class SecretKey {
 public:
  // Every 32-byte seed is a valid key.
  explicit SecretKey(const std::array<uint8_t, 32>& seed);
  static SecretKey generate();
  const std::array<uint8_t, 32>& seed() const { return seed_; }
  EndpointId public_key() const { return public_; }
  // The 64-byte libsodium secret key (seed followed by the public key).
  std::array<uint8_t, 64> expanded() const;

 private:
  std::array<uint8_t, 32> seed_;
  EndpointId public_;
};

}  // namespace p2p
