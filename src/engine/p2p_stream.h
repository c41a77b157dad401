// The transfer protocol's stream halves over a QUIC stream of the endpoint layer.
#pragma once

#include <utility>

#include "engine/stream_io.h"
#include "p2p/connection.h"

namespace engine {

class P2pRecvHalf final : public RecvHalf {
 public:
  explicit P2pRecvHalf(p2p::RecvStream stream) : stream_(std::move(stream)) {}
  asio::awaitable<util::Result<void>> read_exact(std::span<uint8_t> buf) override {
    return stream_.read_exact(buf);
  }
  p2p::RecvStream& stream() { return stream_; }

 private:
  p2p::RecvStream stream_;
};

class P2pSendHalf final : public SendHalf {
 public:
  explicit P2pSendHalf(p2p::SendStream stream) : stream_(std::move(stream)) {}
  asio::awaitable<util::Result<void>> write_all(std::span<const uint8_t> bytes) override {
    return stream_.write_all(bytes);
  }
  asio::awaitable<util::Result<void>> finish() override { return stream_.finish(); }
  p2p::SendStream& stream() { return stream_; }

 private:
  p2p::SendStream stream_;
};

}  // namespace engine
