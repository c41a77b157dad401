// Feeds arbitrary bytes to the staging server's sealed metadata: as the sealed text itself, which
// this device must refuse or open without crashing, and as the JSON that a sealed blob opens to,
// whose accepted records must seal to this device and open again to the same record.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "staging/crypto.h"

namespace {

// A fixed identity: its secret seed in hex and its endpoint id (the Ed25519 public key in hex).
struct Identity {
  std::string secret_hex;
  std::string endpoint_id;
};

const Identity& identity() {
  static const Identity id = [] {
    if (sodium_init() < 0) std::abort();
    staging::Key32 seed{};
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = uint8_t(i * 7 + 1);
    uint8_t pk[crypto_sign_PUBLICKEYBYTES];
    uint8_t sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, seed.data());
    return Identity{staging::hex(seed), staging::hex(std::span<const uint8_t>(pk, sizeof pk))};
  }();
  return id;
}

}  // namespace

// The first byte picks the form: even for the sealed text, odd for the opened JSON.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    auto opened = staging::open_metadata(text, identity().secret_hex);
    if (opened && staging::open_metadata_json(staging::metadata_json(*opened)).has_value() == false)
      std::abort();
    return 0;
  }
  auto record = staging::open_metadata_json(text);
  if (!record) return 0;
  const std::string json = staging::metadata_json(*record);
  auto again = staging::open_metadata_json(json);
  if (!again || staging::metadata_json(*again) != json) std::abort();
  auto sealed = staging::seal_metadata(*record, identity().endpoint_id);
  if (!sealed) std::abort();
  auto opened = staging::open_metadata(*sealed, identity().secret_hex);
  if (!opened || staging::metadata_json(*opened) != json) std::abort();
  return 0;
}
