// The peer-to-peer QUIC endpoint: UDP sockets, the endpoint's identity and addresses, dialing and
// accepting connections. Direct UDP paths only for now; relay transports plug into the relay mode
// and the path list without changing this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "p2p/addr.h"
#include "p2p/connection.h"
#include "p2p/incoming.h"
#include "p2p/keys.h"
#include "p2p/net_report.h"
#include "p2p/relay_url.h"
#include "p2p/watch.h"
#include "util/asio.h"
#include "util/error.h"

namespace p2p {

namespace detail {
struct EndpointImpl;
}

struct RelayMode {
  enum class Kind { Disabled, Default, Custom };
  Kind kind = Kind::Default;
  std::vector<RelayUrl> relays;  // Custom only: the relay map, each URL once

  static RelayMode disabled() { return {Kind::Disabled, {}}; }
  static RelayMode standard() { return {Kind::Default, {}}; }
  static RelayMode custom(std::vector<RelayUrl> urls);
  friend bool operator==(const RelayMode&, const RelayMode&) = default;
};

// The relay servers of the standard configuration, fixed when the program is built (empty unless
// the build names some).
std::vector<RelayUrl> default_relay_urls();

// How large the datagrams of a connection may be.
enum class DatagramSize {
  Standard,  // 1452-byte payloads at most, found by path MTU discovery from 1200
  PathMtu,   // as large as the interface towards the peer carries (loopback: about 64 KiB)
};

class Endpoint;

class EndpointBuilder {
 public:
  EndpointBuilder& secret_key(SecretKey key);
  // The protocols accepted from dialling peers; an endpoint without any accepts no connection.
  EndpointBuilder& alpns(std::vector<std::string> alpns);
  EndpointBuilder& relay_mode(RelayMode mode);
  EndpointBuilder& clear_relay_transports();
  EndpointBuilder& clear_address_lookup();
  // Binds the IPv4 socket to `addr` instead of an automatic one. `prefix_len` is the IPv4 network
  // the socket serves (0: the default route). A required address that cannot be bound fails bind().
  util::Result<void> bind_addr_v4(const SocketAddr& addr, uint8_t prefix_len, bool required);
  // Whether an IPv6 socket is bound beside the IPv4 one (default: yes, when the host has IPv6).
  EndpointBuilder& bind_ipv6(bool enabled);
  EndpointBuilder& datagram_size(DatagramSize size);
  // Whether connections that start on a relay path try to move to a direct one (default: yes).
  EndpointBuilder& hole_punching(bool enabled);

  util::Result<std::shared_ptr<Endpoint>> bind();

  const RelayMode& relay_mode() const { return relay_mode_; }
  bool has_relay_transports() const { return relay_transports_; }
  bool has_address_lookup() const { return address_lookup_; }
  struct BindAddr {
    SocketAddr addr;
    uint8_t prefix_len;
    bool required;
  };
  const std::vector<BindAddr>& bind_addrs() const { return bind_addrs_; }

 private:
  std::optional<SecretKey> key_;
  std::vector<std::string> alpns_;
  RelayMode relay_mode_ = RelayMode::standard();
  bool relay_transports_ = true;
  bool address_lookup_ = true;
  std::vector<BindAddr> bind_addrs_;
  bool ipv6_ = true;
  DatagramSize datagram_size_ = DatagramSize::Standard;
  bool hole_punching_ = true;
};

class Endpoint {
 public:
  static EndpointBuilder builder() { return EndpointBuilder(); }
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  EndpointId id() const;
  const SecretKey& secret_key() const;
  const RelayMode& relay_mode() const;

  // The endpoint's own address: its id with its relay and direct addresses.
  EndpointAddr addr() const;
  Watchable<EndpointAddr>::Watcher watch_addr(asio::any_io_executor ex) const;
  // The local addresses of the bound UDP sockets.
  std::vector<SocketAddr> bound_sockets() const;
  // The external address a gateway port mapping forwards to the IPv4 socket, advertised among the
  // direct addresses while set; none withdraws it.
  void set_mapped_addr(std::optional<SocketAddr> addr);
  std::optional<SocketAddr> mapped_addr() const;
  // None until the first report exists.
  std::optional<NetReport> net_report() const;
  Watchable<std::optional<NetReport>>::Watcher watch_net_report(asio::any_io_executor ex) const;

  // Waits until the endpoint is online: connected to a home relay. An endpoint without a relay
  // transport has nothing to connect to and counts as online from the start, so waiting for it
  // never stalls a command.
  asio::awaitable<void> online() const;

  // Dials `addr` offering `alpn`; the connection is returned once the handshake is confirmed and
  // the peer has proven it holds the key of `addr.id`.
  asio::awaitable<util::Result<Connection>> connect(EndpointAddr addr, std::string alpn);
  // The next connection a peer started, as soon as its first packet has arrived and while its
  // handshake may still run; none once the endpoint is closed. Stray packets that start no
  // handshake yield nothing; handshakes that fail are handed out too, so the caller can count them.
  asio::awaitable<std::optional<Incoming>> accept_incoming();
  // The next incoming connection whose handshake completes, skipping those that fail; none once
  // the endpoint is closed.
  asio::awaitable<std::optional<Connection>> accept();

  // Closes every connection (code 0, "endpoint closed" where nothing closed it before), sends the
  // close packets still queued and stops the sockets.
  asio::awaitable<void> close();

 private:
  friend class EndpointBuilder;
  explicit Endpoint(std::shared_ptr<detail::EndpointImpl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<detail::EndpointImpl> impl_;
};

}  // namespace p2p
