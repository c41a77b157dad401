#include "p2p/packet_seal.h"

#include <cstring>

#include <ngtcp2/ngtcp2_crypto.h>

namespace p2p::detail {
namespace {

// ngtcp2's crypto callbacks carry no user data; the send loop runs on one thread at a time.
thread_local SealDeferral* current = nullptr;

}  // namespace

SealDeferral::SealDeferral(const uint8_t* b, size_t n, std::vector<PacketSeal>& s)
    : base(b), size(n), seals(s) {
  current = this;
}

SealDeferral::~SealDeferral() {
  current = nullptr;
}

int encrypt_or_defer(uint8_t* dest, const ngtcp2_crypto_aead* aead,
                     const ngtcp2_crypto_aead_ctx* aead_ctx, const uint8_t* plaintext,
                     size_t plaintextlen, const uint8_t* nonce, size_t noncelen, const uint8_t* aad,
                     size_t aadlen) {
  SealDeferral* d = current;
  // Only a short-header packet sealed in place, its header right before its payload, inside the
  // batch: long headers (the handshake) are sealed here and now.
  const bool defer = d && aadlen > 0 && (aad[0] & 0x80) == 0 && dest == plaintext &&
                     aad + aadlen == plaintext && aad >= d->base &&
                     plaintext + plaintextlen + aead->max_overhead <= d->base + d->size &&
                     noncelen <= sizeof(PacketSeal::nonce);
  if (!defer) {
    if (d) d->pending_mask = false;
    return ngtcp2_crypto_encrypt_cb(dest, aead, aead_ctx, plaintext, plaintextlen, nonce, noncelen,
                                    aad, aadlen);
  }
  PacketSeal s;
  s.offset = size_t(aad - d->base);
  s.header_len = aadlen;
  s.payload_len = plaintextlen;
  std::memcpy(s.nonce, nonce, noncelen);
  s.nonce_len = noncelen;
  s.aead = *aead;
  s.aead_ctx = *aead_ctx;
  d->seals.push_back(s);
  d->pending_mask = true;
  return 0;
}

int hp_mask_or_defer(uint8_t* dest, const ngtcp2_crypto_cipher* hp,
                     const ngtcp2_crypto_cipher_ctx* hp_ctx, const uint8_t* sample) {
  SealDeferral* d = current;
  if (!d || !d->pending_mask) return ngtcp2_crypto_hp_mask_cb(dest, hp, hp_ctx, sample);
  d->pending_mask = false;
  d->seals.back().hp = *hp;
  d->seals.back().hp_ctx = *hp_ctx;
  // An empty mask: ngtcp2 leaves the header as it is, and the sending thread masks it.
  std::memset(dest, 0, NGTCP2_HP_MASKLEN);
  return 0;
}

bool seal_packets(uint8_t* data, const std::vector<PacketSeal>& seals) {
  bool ok = true;
  for (const auto& s : seals) {
    uint8_t* packet = data + s.offset;
    uint8_t* payload = packet + s.header_len;
    if (ngtcp2_crypto_encrypt(payload, &s.aead, &s.aead_ctx, payload, s.payload_len, s.nonce,
                              s.nonce_len, packet, s.header_len) != 0) {
      ok = false;
      continue;
    }
    // The packet number ends the short header; the mask's sample starts four bytes after its
    // start, in the ciphertext.
    const size_t pn_len = size_t(packet[0] & 0x03) + 1;
    const size_t pn_offset = s.header_len - pn_len;
    uint8_t mask[NGTCP2_HP_SAMPLELEN];
    if (ngtcp2_crypto_hp_mask(mask, &s.hp, &s.hp_ctx, packet + pn_offset + 4) != 0) {
      ok = false;
      continue;
    }
    packet[0] = uint8_t(packet[0] ^ (mask[0] & 0x1f));
    for (size_t i = 0; i < pn_len; ++i) packet[pn_offset + i] ^= mask[i + 1];
  }
  return ok;
}

}  // namespace p2p::detail
