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
  // errno (EAGAIN when the socket buffer is full). Datagrams leave with the don't-fragment flag,
  // so a path MTU probe only passes where the path carries it whole. A datagram of at most
  // `fragment_limit` bytes that the route towards `to` cannot carry whole (a path smaller than
  // the size in use, or than QUIC's smallest datagram) is sent again in IP fragments rather than
  // lost for good; larger ones (probes) fail with EMSGSIZE.
  int send(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment,
           size_t fragment_limit = 0);
  // One datagram that leaves with at most `hops` hops to live: it opens this host's own NAT
  // mappings on its way out and expires in the network before it reaches a far router. Returns 0
  // or the errno.
  int send_with_hops(const SocketAddr& to, const uint8_t* data, size_t len, int hops);
  // Datagrams sent in IP fragments so far.
  uint64_t fragmented_datagrams() const { return fragmented_; }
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
  // The route's MTU towards `to`.
  static std::optional<size_t> route_mtu(const SocketAddr& to);

 private:
  UdpSocket(asio::any_io_executor ex) : socket_(ex) {}
  asio::ip::udp::socket socket_;
  SocketAddr local_;
  // One datagram without segmentation offload; EMSGSIZE is answered by fragments up to
  // `fragment_limit` bytes.
  int send_datagram(const SocketAddr& to, const uint8_t* data, size_t len, size_t fragment_limit);
  int send_message(msghdr& msg);
  void allow_fragments(bool allowed);
  bool v4_ = true;
  bool gso_ = true;
  uint64_t fragmented_ = 0;
  struct RecvSlots;
  std::shared_ptr<RecvSlots> rx_;
  std::vector<Datagram> batch_;
};

}  // namespace p2p
