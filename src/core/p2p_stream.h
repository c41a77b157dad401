// The transfer protocol's stream halves over a QUIC stream of the endpoint layer.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/stream_io.h"
#include "p2p/connection.h"

namespace engine {

class P2pRecvHalf final : public RecvHalf {
 public:
  explicit P2pRecvHalf(p2p::RecvStream stream) : stream_(std::move(stream)) {}
  asio::awaitable<util::Result<void>> read_exact(std::span<uint8_t> buf) override {
    return stream_.read_exact(buf);
  }
  asio::awaitable<util::Result<size_t>> read_some(std::span<uint8_t> buf) override {
    if (buf.empty()) co_return size_t{0};
    auto got = co_await stream_.read(buf);
    if (!got) co_return util::fail(std::move(got.error()));
    // The same words as a read_exact that meets the end.
    if (*got == 0) co_return util::fail("stream ended early");
    co_return *got;
  }
  p2p::RecvStream& stream() { return stream_; }

 private:
  p2p::RecvStream stream_;
};

// For a reader that owns the stream to its end and never abandons a read: takes whatever the
// stream holds in one read and hands it out in the sizes asked for, so that a message of several
// small fields costs one trip to the connection instead of one per field. Bytes it has taken but
// not handed out are gone with it.
class BufferedP2pRecvHalf final : public RecvHalf {
 public:
  explicit BufferedP2pRecvHalf(p2p::RecvStream stream) : stream_(std::move(stream)) {}
  asio::awaitable<util::Result<void>> read_exact(std::span<uint8_t> buf) override {
    while (!buf.empty()) {
      if (begin_ == end_) {
        auto got = co_await stream_.read(buffer_);
        if (!got) co_return util::fail(std::move(got.error()));
        // The same words as an unbuffered read_exact that meets the end.
        if (*got == 0) co_return util::fail("stream ended early");
        begin_ = 0;
        end_ = *got;
      }
      const size_t n = std::min(buf.size(), end_ - begin_);
      std::memcpy(buf.data(), buffer_.data() + begin_, n);
      begin_ += n;
      buf = buf.subspan(n);
    }
    co_return util::Result<void>{};
  }

 private:
  p2p::RecvStream stream_;
  std::array<uint8_t, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

class P2pSendHalf final : public SendHalf {
 public:
  explicit P2pSendHalf(p2p::SendStream stream) : stream_(std::move(stream)) {}
  asio::awaitable<util::Result<void>> write_all(std::span<const uint8_t> bytes) override {
    return stream_.write_all(bytes);
  }
  asio::awaitable<util::Result<void>> finish() override { return stream_.finish(); }
  // See p2p::SendStream::write_later.
  void write_later(std::vector<uint8_t> bytes) { stream_.write_later(std::move(bytes)); }
  p2p::SendStream& stream() { return stream_; }

 private:
  p2p::SendStream stream_;
};

}  // namespace engine
