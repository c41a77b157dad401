// Packet protection moved off the connection's strand: while the send loop writes short-header
// (1-RTT) packets, ngtcp2's encrypt and header-protection callbacks only note what each packet
// needs and leave it as plaintext; the endpoint's sending thread then encrypts it in place and
// masks its header, exactly as ngtcp2 would have, just before the datagram leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <ngtcp2/ngtcp2.h>

namespace p2p::detail {

// What sealing one packet takes: where it lies in its batch and the keys of the moment.
struct PacketSeal {
  size_t offset = 0;  // the packet's first byte (its header) in the batch
  size_t header_len = 0;
  size_t payload_len = 0;  // plaintext, without the AEAD tag that follows it
  uint8_t nonce[32];
  size_t nonce_len = 0;
  ngtcp2_crypto_aead aead{};
  ngtcp2_crypto_aead_ctx aead_ctx{};
  ngtcp2_crypto_cipher hp{};
  ngtcp2_crypto_cipher_ctx hp_ctx{};
};

// The callbacks to give ngtcp2 for encrypt and hp_mask: they seal at once, except inside a
// SealDeferral on this thread.
int encrypt_or_defer(uint8_t* dest, const ngtcp2_crypto_aead* aead,
                     const ngtcp2_crypto_aead_ctx* aead_ctx, const uint8_t* plaintext,
                     size_t plaintextlen, const uint8_t* nonce, size_t noncelen, const uint8_t* aad,
                     size_t aadlen);
int hp_mask_or_defer(uint8_t* dest, const ngtcp2_crypto_cipher* hp,
                     const ngtcp2_crypto_cipher_ctx* hp_ctx, const uint8_t* sample);

// While it lives, the short-header packets ngtcp2 finishes on this thread inside `base` (a batch
// buffer) are left unsealed and noted in `seals`.
class SealDeferral {
 public:
  SealDeferral(const uint8_t* base, size_t size, std::vector<PacketSeal>& seals);
  ~SealDeferral();
  SealDeferral(const SealDeferral&) = delete;
  SealDeferral& operator=(const SealDeferral&) = delete;

  const uint8_t* const base;
  const size_t size;
  std::vector<PacketSeal>& seals;
  // The packet whose encryption was just deferred: its header protection is deferred with it.
  bool pending_mask = false;
};

// Encrypts and masks the noted packets of `data` in place. False when the AEAD failed for one
// (it leaves as it is, a loss for the peer).
bool seal_packets(uint8_t* data, const std::vector<PacketSeal>& seals);

}  // namespace p2p::detail
