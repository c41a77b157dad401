// The byte-stream interface the transfer protocol is written against: one receiving and one sending
// half of a bidirectional stream, and big-endian field helpers over them. Transport layers adapt
// their streams to it; tests use in-memory halves.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/stream_bytes.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// The receiving half of a stream.
class RecvHalf {
 public:
  virtual ~RecvHalf() = default;
  // Fills `buf` completely; a stream that ends before that is a failure.
  virtual asio::awaitable<util::Result<void>> read_exact(std::span<uint8_t> buf) = 0;
  // Takes between one byte and `buf.size()` bytes, as many as the stream holds now (waiting only
  // for the first); a stream that has ended is a failure. Never takes more than asked, so a
  // reader that knows how much is certainly coming can take it in one call.
  virtual asio::awaitable<util::Result<size_t>> read_some(std::span<uint8_t> buf) {
    KZ_CO_TRY_VOID(co_await read_exact(buf.first(std::min<size_t>(buf.size(), 1))));
    co_return std::min<size_t>(buf.size(), 1);
  }
};

// The sending half of a stream.
class SendHalf {
 public:
  virtual ~SendHalf() = default;
  // Queues every byte of `bytes` on the stream.
  virtual asio::awaitable<util::Result<void>> write_all(std::span<const uint8_t> bytes) = 0;
  // Ends this direction of the stream.
  virtual asio::awaitable<util::Result<void>> finish() = 0;
};

inline asio::awaitable<util::Result<Word>> read_word(RecvHalf& in) {
  Word w{};
  KZ_CO_TRY_VOID(co_await in.read_exact(w));
  co_return w;
}

inline asio::awaitable<util::Result<uint32_t>> read_u32(RecvHalf& in) {
  std::array<uint8_t, 4> b{};
  KZ_CO_TRY_VOID(co_await in.read_exact(b));
  co_return get_u32(b.data());
}

inline asio::awaitable<util::Result<uint64_t>> read_u64(RecvHalf& in) {
  std::array<uint8_t, 8> b{};
  KZ_CO_TRY_VOID(co_await in.read_exact(b));
  co_return get_u64(b.data());
}

inline asio::awaitable<util::Result<uint8_t>> read_u8(RecvHalf& in) {
  std::array<uint8_t, 1> b{};
  KZ_CO_TRY_VOID(co_await in.read_exact(b));
  co_return b[0];
}

}  // namespace engine
