#include "p2p/udp_socket.h"

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif
#ifndef UDP_GRO
#define UDP_GRO 104
#endif

namespace p2p {
namespace {

constexpr size_t kRecvSlots = 64;
constexpr size_t kRecvSlotSize = 65536;
constexpr int kSocketBuffer = 8 << 20;

void set_buffer(int fd, int force_opt, int opt) {
  int size = kSocketBuffer;
  // The forced variant ignores the system maximum where the process may use it.
  if (setsockopt(fd, SOL_SOCKET, force_opt, &size, sizeof(size)) != 0)
    setsockopt(fd, SOL_SOCKET, opt, &size, sizeof(size));
}

SocketAddr from_sockaddr(const sockaddr_storage& ss) {
  SocketAddr out;
  std::memcpy(out.data(), &ss,
              ss.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
  return out;
}

}  // namespace

struct UdpSocket::RecvSlots {
  // Left uninitialised: the kernel writes before anything reads.
  std::unique_ptr<uint8_t[]> buffer =
      std::make_unique_for_overwrite<uint8_t[]>(kRecvSlots * kRecvSlotSize);
  mmsghdr msgs[kRecvSlots];
  iovec iov[kRecvSlots];
  sockaddr_storage addrs[kRecvSlots];
  // Room for the segment size the kernel reports for a coalesced receive.
  union Control {
    cmsghdr align;
    char bytes[CMSG_SPACE(sizeof(int))];
  } control[kRecvSlots];
};

namespace {

// The segment size of a receive the kernel coalesced (UDP_GRO), or 0 for a single datagram.
size_t gro_segment(const msghdr& hdr) {
  for (const cmsghdr* cm = CMSG_FIRSTHDR(&hdr); cm;
       cm = CMSG_NXTHDR(const_cast<msghdr*>(&hdr), const_cast<cmsghdr*>(cm))) {
    if (cm->cmsg_level != SOL_UDP || cm->cmsg_type != UDP_GRO) continue;
    int size = 0;
    std::memcpy(&size, CMSG_DATA(cm), sizeof(size));
    return size > 0 ? size_t(size) : 0;
  }
  return 0;
}

}  // namespace

util::Result<std::unique_ptr<UdpSocket>> UdpSocket::bind(asio::any_io_executor ex,
                                                         const SocketAddr& addr) {
  std::unique_ptr<UdpSocket> s(new UdpSocket(ex));
  asio::error_code ec;
  s->socket_.open(addr.protocol(), ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("open UDP socket"));
  int fd = s->socket_.native_handle();
  if (addr.address().is_v6()) {
    int one = 1;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one));
  }
  s->v4_ = addr.address().is_v4();
  s->allow_fragments(false);
  set_buffer(fd, SO_RCVBUFFORCE, SO_RCVBUF);
  set_buffer(fd, SO_SNDBUFFORCE, SO_SNDBUF);
  // Coalesced receives: one slot takes a whole train of equal-sized datagrams from one sender.
  // A kernel that refuses leaves every datagram in a slot of its own.
  int one = 1;
  setsockopt(fd, SOL_UDP, UDP_GRO, &one, sizeof(one));
  s->socket_.bind(addr, ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("bind UDP socket " + to_string(addr)));
  s->socket_.non_blocking(true, ec);
  s->local_ = s->socket_.local_endpoint(ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("read UDP socket address"));
  s->rx_ = std::make_shared<RecvSlots>();
  s->batch_.reserve(kRecvSlots * 64);
  return s;
}

namespace {

// One buffer for `to`, with room for the segment size of an offloaded train.
struct Message {
  Message(const SocketAddr& to, const uint8_t* data, size_t len)
      : iov{const_cast<uint8_t*>(data), len} {
    hdr.msg_name = const_cast<sockaddr*>(to.data());
    hdr.msg_namelen = socklen_t(to.size());
    hdr.msg_iov = &iov;
    hdr.msg_iovlen = 1;
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  void set_segment(size_t segment) {
    hdr.msg_control = control;
    hdr.msg_controllen = sizeof(control);
    cmsghdr* cm = CMSG_FIRSTHDR(&hdr);
    cm->cmsg_level = SOL_UDP;
    cm->cmsg_type = UDP_SEGMENT;
    cm->cmsg_len = CMSG_LEN(sizeof(uint16_t));
    uint16_t seg = uint16_t(segment);
    std::memcpy(CMSG_DATA(cm), &seg, sizeof(seg));
  }

  void set_hops(bool v4, int hops) {
    hdr.msg_control = control;
    hdr.msg_controllen = sizeof(control);
    cmsghdr* cm = CMSG_FIRSTHDR(&hdr);
    cm->cmsg_level = v4 ? IPPROTO_IP : IPPROTO_IPV6;
    cm->cmsg_type = v4 ? IP_TTL : IPV6_HOPLIMIT;
    cm->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cm), &hops, sizeof(hops));
  }

  iovec iov;
  msghdr hdr{};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
};

}  // namespace

int UdpSocket::send_message(msghdr& msg) {
  for (;;) {
    if (::sendmsg(socket_.native_handle(), &msg, 0) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

void UdpSocket::allow_fragments(bool allowed) {
  int fd = socket_.native_handle();
  if (v4_) {
    int mode = allowed ? IP_PMTUDISC_DONT : IP_PMTUDISC_DO;
    setsockopt(fd, IPPROTO_IP, IP_MTU_DISCOVER, &mode, sizeof(mode));
  } else {
    int mode = allowed ? IPV6_PMTUDISC_DONT : IPV6_PMTUDISC_DO;
    setsockopt(fd, IPPROTO_IPV6, IPV6_MTU_DISCOVER, &mode, sizeof(mode));
  }
}

int UdpSocket::send_datagram(const SocketAddr& to, const uint8_t* data, size_t len,
                             size_t fragment_limit) {
  Message msg(to, data, len);
  int rc = send_message(msg.hdr);
  if (rc != EMSGSIZE || len > fragment_limit) return rc;
  allow_fragments(true);
  rc = send_message(msg.hdr);
  allow_fragments(false);
  if (rc == 0) ++fragmented_;
  return rc;
}

int UdpSocket::send_with_hops(const SocketAddr& to, const uint8_t* data, size_t len, int hops) {
  Message msg(to, data, len);
  msg.set_hops(v4_, hops);
  return send_message(msg.hdr);
}

int UdpSocket::send(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment,
                    size_t fragment_limit) {
  if (divert && divert(to, data, len, segment)) return 0;
  if (len > segment && gso_) {
    Message msg(to, data, len);
    msg.set_segment(segment);
    int rc = send_message(msg.hdr);
    if (rc == 0) return 0;
    // The kernel or device refuses segmentation offload: fall back for good. A segment larger
    // than the route carries (the kernel's EMSGSIZE): this train goes out one datagram at a
    // time, each answered on its own.
    if (rc == EIO || rc == EINVAL || rc == ENOPROTOOPT) {
      gso_ = false;
    } else if (rc != EMSGSIZE) {
      return rc;
    }
  }
  // A datagram the path refuses is a loss QUIC recovers from; one the socket cannot take now is
  // sent again, with the rest, when it can.
  int first_error = 0;
  for (size_t off = 0; off < len; off += segment) {
    int rc = send_datagram(to, data + off, std::min(segment, len - off), fragment_limit);
    if (rc == EAGAIN || rc == EWOULDBLOCK || rc == ENOBUFS) return rc;
    if (rc != 0 && first_error == 0) first_error = rc;
  }
  return first_error;
}

const std::vector<UdpSocket::Datagram>& UdpSocket::receive_batch() {
  batch_.clear();
  auto& rx = *rx_;
  for (size_t i = 0; i < kRecvSlots; ++i) {
    rx.iov[i] = {rx.buffer.get() + i * kRecvSlotSize, kRecvSlotSize};
    rx.msgs[i].msg_hdr = msghdr{};
    rx.msgs[i].msg_hdr.msg_name = &rx.addrs[i];
    rx.msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
    rx.msgs[i].msg_hdr.msg_iov = &rx.iov[i];
    rx.msgs[i].msg_hdr.msg_iovlen = 1;
    rx.msgs[i].msg_hdr.msg_control = rx.control[i].bytes;
    rx.msgs[i].msg_hdr.msg_controllen = sizeof(rx.control[i].bytes);
  }
  int n;
  do {
    n = ::recvmmsg(socket_.native_handle(), rx.msgs, kRecvSlots, MSG_DONTWAIT, nullptr);
  } while (n < 0 && errno == EINTR);
  for (int i = 0; i < n; ++i) {
    const msghdr& hdr = rx.msgs[i].msg_hdr;
    if (hdr.msg_flags & MSG_TRUNC) continue;
    const auto* data = static_cast<const uint8_t*>(rx.iov[i].iov_base);
    size_t len = rx.msgs[i].msg_len;
    // A coalesced receive holds datagrams of the segment size; only the last may be shorter.
    size_t segment = gro_segment(hdr);
    if (segment == 0 || segment > len) segment = len;
    SocketAddr from = from_sockaddr(rx.addrs[i]);
    for (size_t off = 0; off < len; off += segment)
      batch_.push_back({data + off, std::min(segment, len - off), from});
  }
  return batch_;
}

std::optional<size_t> UdpSocket::route_mtu(const SocketAddr& to) {
  bool v4 = to.address().is_v4();
  int fd = ::socket(v4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0) return std::nullopt;
  std::optional<size_t> out;
  if (::connect(fd, to.data(), socklen_t(to.size())) == 0) {
    int mtu = 0;
    socklen_t len = sizeof(mtu);
    int rc = v4 ? getsockopt(fd, IPPROTO_IP, IP_MTU, &mtu, &len)
                : getsockopt(fd, IPPROTO_IPV6, IPV6_MTU, &mtu, &len);
    if (rc == 0 && mtu > 0) out = size_t(mtu);
  }
  ::close(fd);
  return out;
}

std::optional<size_t> UdpSocket::path_payload_limit(const SocketAddr& to) {
  size_t headers = to.address().is_v4() ? 20 + 8 : 40 + 8;
  auto mtu = route_mtu(to);
  if (!mtu || *mtu <= headers) return std::nullopt;
  return *mtu - headers;
}

}  // namespace p2p
