// The network side of LAN discovery: which IPv4 interfaces take part, the UDP sockets of the
// listener, the announcer, the refresher and the goodbye, and sending one datagram to all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

// IPv4 addresses in host byte order.
struct DiscoveryInterface {
  uint32_t address = 0;
  uint32_t broadcast = 0;  // the directed broadcast address of its network
  uint32_t netmask = 0;    // tells which senders share the network
  bool operator==(const DiscoveryInterface&) const = default;
};

// One entry of the system's interface address list, as far as discovery cares.
struct InterfaceAddress {
  bool up = false;
  bool loopback = false;
  std::optional<uint32_t> address;  // absent when not IPv4
  std::optional<uint32_t> netmask;  // absent when not IPv4
};

// The entries that can carry discovery, in enumeration order, each pair once.
std::vector<DiscoveryInterface> usable_discovery_interfaces(std::span<const InterfaceAddress> all);
// The same for this machine now; empty when the system list cannot be read.
std::vector<DiscoveryInterface> discovery_interfaces();
// Whether `source` lies inside the network of one of the interfaces.
bool on_discovery_network(std::span<const DiscoveryInterface> interfaces, uint32_t source);
std::string ipv4_text(uint32_t address);

// Whether the discovery threads are to go on. A thread that sleeps between its rounds wakes as
// soon as the flag is cleared, instead of waking ten times a second to look at it.
class RunFlag {
 public:
  bool load() const { return value_.load(); }
  void store(bool value);
  // The value before.
  bool exchange(bool value);
  // Sleeps `ms` or until the flag is cleared; whether it is still set.
  bool sleep_while_set(int ms) const;

 private:
  std::atomic<bool> value_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable cleared_;
};

// A UDP socket owned by one thread; closed with the object.
class DiscoverySocket {
 public:
  explicit DiscoverySocket(int fd) : fd_(fd) {}
  DiscoverySocket(DiscoverySocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DiscoverySocket& operator=(DiscoverySocket&& other) noexcept;
  DiscoverySocket(const DiscoverySocket&) = delete;
  DiscoverySocket& operator=(const DiscoverySocket&) = delete;
  ~DiscoverySocket();

  int fd() const { return fd_; }
  bool set_broadcast();
  bool set_multicast_ttl_1();
  bool set_receive_timeout_ms(int ms);
  void send_to(std::string_view datagram, uint32_t address, uint16_t port) const;

 private:
  int fd_ = -1;
};

// A socket on 0.0.0.0 with a port the system chooses; none when it cannot be bound.
std::optional<DiscoverySocket> bind_ephemeral_socket();
// The listener on 0.0.0.0:47777 in the group, retried every 2 s; none once `running` is false.
std::optional<DiscoverySocket> bind_discovery_listener(const RunFlag& running);
// The announcer's socket, retried every 2 s; none once `running` is false.
std::optional<DiscoverySocket> bind_discovery_sender(const RunFlag& running);

// To the group, to each interface's broadcast address and to 255.255.255.255, all on port 47777.
void send_to_all(const DiscoverySocket& socket, std::string_view datagram,
                 std::span<const DiscoveryInterface> interfaces);
void send_discovery_probe(DiscoverySocket& socket, std::span<const DiscoveryInterface> interfaces);

struct ReceivedDatagram {
  size_t size = 0;
  uint32_t source = 0;
  uint16_t port = 0;
};
enum class ReceiveFailure { timed_out, broken };
// One datagram into `buffer`, or why none came.
std::variant<ReceivedDatagram, ReceiveFailure> receive_datagram(const DiscoverySocket& socket,
                                                                std::span<char> buffer);

}  // namespace ui
