// A connection a dialling peer has started and whose handshake may still be running: its remote
// address is known at once, so a receiver can refuse it before the handshake completes.
#pragma once

#include <memory>

#include "p2p/addr.h"
#include "p2p/connection.h"
#include "util/asio.h"
#include "util/error.h"

namespace p2p {

namespace detail {
struct ConnImpl;
}

class Incoming {
 public:
  Incoming(std::shared_ptr<detail::ConnImpl> impl, TransportAddr remote)
      : impl_(std::move(impl)), remote_(std::move(remote)) {}
  // Dropping it before its handshake has been waited for refuses the connection.
  ~Incoming();
  Incoming(Incoming&& other) noexcept = default;
  Incoming& operator=(Incoming&& other) noexcept;
  Incoming(const Incoming&) = delete;
  Incoming& operator=(const Incoming&) = delete;

  // Where the peer's first packet came from: an IP address, or the relay it came through.
  const TransportAddr& remote_addr() const { return remote_; }

  // Waits until the handshake has finished: the connection, or why the handshake failed (the
  // peer's or this side's refusal, or its time-out).
  asio::awaitable<util::Result<Connection>> handshake();

  // Closes the connection as refused; a handshake still running never completes.
  void refuse();

 private:
  std::shared_ptr<detail::ConnImpl> impl_;
  TransportAddr remote_;
};

}  // namespace p2p
