// A non-blocking UDP socket with the batched system calls the QUIC layer needs: GSO sends
// (UDP_SEGMENT), recvmmsg receives into preallocated buffers, large socket buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "p2p/addr.h"
#include "util/asio.h"
#include "util/error.h"

namespace p2p {

class UdpSocket {
 public:
  // Opens and binds; the error carries the OS error of a failed bind.
  static util::Result<std::unique_ptr<UdpSocket>> bind(asio::any_io_executor ex,
                                                       const SocketAddr& addr);

  const SocketAddr& local() const { return local_; }
  asio::ip::udp::socket& socket() { return socket_; }
  bool is_v4() const { return local_.address().is_v4(); }

  // Sends `len` bytes as datagrams of `segment` bytes (the last may be shorter). Returns 0, or the
  // errno (EAGAIN when the socket buffer is full).
  int send(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment);
  // Takes the datagrams for addresses that are not UDP peers (relay paths) before they reach the
  // socket; returns whether it took them.
  std::function<bool(const SocketAddr&, const uint8_t*, size_t, size_t)> divert;

  struct Datagram {
    const uint8_t* data;
    size_t len;
    SocketAddr from;
  };
  // Receives what is queued (up to the batch size) without blocking; empty when nothing is.
  const std::vector<Datagram>& receive_batch();

  // The largest UDP payload the interface towards `to` carries (from the route's MTU).
  static std::optional<size_t> path_payload_limit(const SocketAddr& to);

 private:
  UdpSocket(asio::any_io_executor ex) : socket_(ex) {}
  asio::ip::udp::socket socket_;
  SocketAddr local_;
  bool gso_ = true;
  struct RecvSlots;
  std::shared_ptr<RecvSlots> rx_;
  std::vector<Datagram> batch_;
};

}  // namespace p2p
