// The fixed-size fields of the transfer stream: 4-byte words and big-endian integers.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

// A 4-byte word of the transfer stream.
using Word = std::array<uint8_t, 4>;

inline void put_u32(uint8_t* out, uint32_t v) {
  for (int i = 3; i >= 0; --i, v >>= 8) out[i] = uint8_t(v);
}
inline void put_u64(uint8_t* out, uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) out[i] = uint8_t(v);
}
inline uint32_t get_u32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | in[i];
  return v;
}
inline uint64_t get_u64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | in[i];
  return v;
}

}  // namespace engine
