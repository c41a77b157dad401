#include "ui/discovery/discovery_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <utility>

#include "ui/discovery/discovery_datagrams.h"

namespace ui {
namespace {

constexpr int kRebindWaitMs = 2000;
constexpr uint32_t kLimitedBroadcast = 0xffffffff;

uint32_t group_address() {
  in_addr group{};
  inet_pton(AF_INET, std::string(kDiscoveryGroup).c_str(), &group);
  return ntohl(group.s_addr);
}

// One bit run from the top, 1 to 30 bits long.
bool usable_netmask(uint32_t mask) {
  uint32_t host = ~mask;
  bool contiguous = (host & (host + 1)) == 0;
  int length = std::popcount(mask);
  return contiguous && length >= 1 && length <= 30;
}

std::optional<uint32_t> ipv4_of(const sockaddr* address) {
  if (!address || address->sa_family != AF_INET) return std::nullopt;
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

std::optional<DiscoverySocket> udp_socket() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  return DiscoverySocket(fd);
}

bool set_flag(int fd, int level, int option, int value) {
  return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}

bool bind_any(const DiscoverySocket& socket, uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool join_group(const DiscoverySocket& socket, uint32_t interface_address) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = htonl(group_address());
  request.imr_interface.s_addr = htonl(interface_address);
  return ::setsockopt(socket.fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

// Every mandatory step of the listener, or none; the joins and the TTL are best effort.
std::optional<DiscoverySocket> try_bind_listener() {
  auto socket = udp_socket();
  if (!socket || !set_flag(socket->fd(), SOL_SOCKET, SO_REUSEADDR, 1) || !socket->set_broadcast() ||
      !bind_any(*socket, kDiscoveryPort))
    return std::nullopt;
  int joined = 0;
  for (const auto& interface : discovery_interfaces())
    if (join_group(*socket, interface.address)) ++joined;
  if (joined == 0) join_group(*socket, INADDR_ANY);
  socket->set_multicast_ttl_1();
  if (!socket->set_receive_timeout_ms(700)) return std::nullopt;
  return socket;
}

}  // namespace

std::vector<DiscoveryInterface> usable_discovery_interfaces(std::span<const InterfaceAddress> all) {
  std::vector<DiscoveryInterface> usable;
  for (const auto& entry : all) {
    if (!entry.up || entry.loopback || !entry.address || !entry.netmask) continue;
    uint32_t address = *entry.address, mask = *entry.netmask;
    uint32_t first_octet = address >> 24;
    if (address == 0 || first_octet == 127 || (first_octet >= 224 && first_octet <= 239) ||
        !usable_netmask(mask))
      continue;
    DiscoveryInterface interface { address, address | ~mask, mask };
    bool known = std::any_of(usable.begin(), usable.end(), [&](const DiscoveryInterface& seen) {
      return seen.address == interface.address && seen.broadcast == interface.broadcast;
    });
    if (!known) usable.push_back(interface);
  }
  return usable;
}

std::vector<DiscoveryInterface> discovery_interfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::vector<InterfaceAddress> all;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    all.push_back(InterfaceAddress{(entry->ifa_flags & IFF_UP) != 0,
                                   (entry->ifa_flags & IFF_LOOPBACK) != 0, ipv4_of(entry->ifa_addr),
                                   ipv4_of(entry->ifa_netmask)});
  ::freeifaddrs(list);
  return usable_discovery_interfaces(all);
}

bool on_discovery_network(std::span<const DiscoveryInterface> interfaces, uint32_t source) {
  return std::any_of(interfaces.begin(), interfaces.end(), [&](const DiscoveryInterface& entry) {
    return (source & entry.netmask) == (entry.address & entry.netmask);
  });
}

std::string ipv4_text(uint32_t address) {
  in_addr value{};
  value.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &value, text, sizeof text);
  return text;
}

DiscoverySocket& DiscoverySocket::operator=(DiscoverySocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DiscoverySocket::~DiscoverySocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool DiscoverySocket::set_broadcast() {
  return set_flag(fd_, SOL_SOCKET, SO_BROADCAST, 1);
}

bool DiscoverySocket::set_multicast_ttl_1() {
  unsigned char ttl = 1;
  return ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0;
}

bool DiscoverySocket::set_receive_timeout_ms(int ms) {
  timeval timeout{};
  timeout.tv_sec = ms / 1000;
  timeout.tv_usec = (ms % 1000) * 1000;
  return ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

void DiscoverySocket::send_to(std::string_view datagram, uint32_t address, uint16_t port) const {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(address);
  target.sin_port = htons(port);
  ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

std::optional<DiscoverySocket> bind_ephemeral_socket() {
  auto socket = udp_socket();
  if (!socket || !bind_any(*socket, 0)) return std::nullopt;
  return socket;
}

std::optional<DiscoverySocket> bind_discovery_listener(const RunFlag& running) {
  while (running.load()) {
    if (auto socket = try_bind_listener()) return socket;
    running.sleep_while_set(kRebindWaitMs);
  }
  return std::nullopt;
}

std::optional<DiscoverySocket> bind_discovery_sender(const RunFlag& running) {
  while (running.load()) {
    if (auto socket = bind_ephemeral_socket()) {
      socket->set_multicast_ttl_1();
      socket->set_broadcast();
      return socket;
    }
    running.sleep_while_set(kRebindWaitMs);
  }
  return std::nullopt;
}

void send_to_all(const DiscoverySocket& socket, std::string_view datagram,
                 std::span<const DiscoveryInterface> interfaces) {
  socket.send_to(datagram, group_address(), kDiscoveryPort);
  for (const auto& interface : interfaces)
    socket.send_to(datagram, interface.broadcast, kDiscoveryPort);
  socket.send_to(datagram, kLimitedBroadcast, kDiscoveryPort);
}

void send_discovery_probe(DiscoverySocket& socket, std::span<const DiscoveryInterface> interfaces) {
  socket.set_broadcast();
  send_to_all(socket, kDiscoveryProbe, interfaces);
}

std::variant<ReceivedDatagram, ReceiveFailure> receive_datagram(const DiscoverySocket& socket,
                                                                std::span<char> buffer) {
  sockaddr_in source{};
  socklen_t length = sizeof source;
  ssize_t got = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), 0,
                           reinterpret_cast<sockaddr*>(&source), &length);
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT || errno == EINTR)
      return ReceiveFailure::timed_out;
    return ReceiveFailure::broken;
  }
  return ReceivedDatagram{size_t(got), ntohl(source.sin_addr.s_addr), ntohs(source.sin_port)};
}

void RunFlag::store(bool value) {
  {
    std::lock_guard lock(mutex_);
    value_.store(value);
  }
  cleared_.notify_all();
}

bool RunFlag::exchange(bool value) {
  bool before;
  {
    std::lock_guard lock(mutex_);
    before = value_.exchange(value);
  }
  cleared_.notify_all();
  return before;
}

bool RunFlag::sleep_while_set(int ms) const {
  std::unique_lock lock(mutex_);
  cleared_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !value_.load(); });
  return value_.load();
}

}  // namespace ui
