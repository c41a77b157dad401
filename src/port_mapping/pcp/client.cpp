#include "port_mapping/pcp/client.h"

#include <sodium.h>

#include <vector>

#include "port_mapping/log.h"
#include "port_mapping/network.h"
#include "util/encoding.h"

namespace port_mapping::pcp {

namespace {

asio::awaitable<tl::expected<protocol::Response, Error>> exchange(GatewaySocket& socket,
                                                                  const protocol::Request& req) {
  auto sent = co_await socket.send(protocol::encode(req));
  if (!sent) co_return tl::unexpected(Error(sent.error()));
  std::vector<uint8_t> buffer(protocol::kMaxResponseSize);
  auto n = co_await socket.receive(buffer, kReceiveWindow);
  if (!n) co_return tl::unexpected(Error(n.error()));
  auto response = protocol::decode(std::span<const uint8_t>(buffer.data(), *n));
  if (!response) co_return tl::unexpected(Error(response.error()));
  co_return *response;
}

}  // namespace

std::string Mapping::debug() const {
  return fmt::format(
      "Mapping {{ protocol: {}, local_ip: {}, local_port: {}, gateway: {}, external_port: {}, "
      "external_address: {}, lifetime_seconds: {}, nonce: {} }}",
      protocol == protocol::MapProtocol::Udp ? "Udp" : "Tcp", local_ip.to_string(), local_port,
      gateway.to_string(), external_port, external_address.to_string(), lifetime_seconds,
      util::hex(nonce));
}

protocol::Nonce new_nonce() {
  static const int init = sodium_init();
  (void)init;
  protocol::Nonce n;
  randombytes_buf(n.data(), n.size());
  return n;
}

asio::awaitable<tl::expected<Mapping, Error>> request_mapping(
    asio::ip::address_v4 local_ip, uint16_t local_port, asio::ip::address_v4 gateway,
    std::optional<ExternalAddress> preferred, protocol::MapProtocol proto, uint16_t server_port) {
  auto socket = co_await GatewaySocket::open(local_ip, gateway, server_port);
  if (!socket) co_return tl::unexpected(Error(socket.error()));
  protocol::MapData data;
  data.nonce = new_nonce();
  data.protocol = proto;
  data.local_port = local_port;
  data.external_port = preferred ? preferred->port : uint16_t(0);
  data.external_address = protocol::mapped(preferred ? preferred->ip : asio::ip::address_v4::any());
  auto answer =
      co_await exchange(*socket, protocol::Request{kRequestedLifetimeSeconds, local_ip, data});
  if (!answer) co_return tl::unexpected(answer.error());
  const auto* map = std::get_if<protocol::MapData>(&answer->data);
  if (!map) co_return tl::unexpected(Error(Error::Kind::InvalidAnnounce));
  if (map->nonce != data.nonce) co_return tl::unexpected(Error(Error::Kind::NonceMissmatch));
  if (map->protocol != proto) co_return tl::unexpected(Error(Error::Kind::ProtocolMissmatch));
  if (map->local_port != local_port) co_return tl::unexpected(Error(Error::Kind::PortMissmatch));
  if (map->external_port == 0) co_return tl::unexpected(Error(Error::Kind::ZeroExternalPort));
  if (!map->external_address.is_v4_mapped()) {
    co_return tl::unexpected(Error(Error::Kind::NotIpv4));
  }
  co_return Mapping{proto,
                    local_ip,
                    local_port,
                    gateway,
                    map->external_port,
                    asio::ip::make_address_v4(asio::ip::v4_mapped, map->external_address),
                    answer->lifetime_seconds,
                    data.nonce,
                    server_port};
}

asio::awaitable<tl::expected<void, Error>> release(const Mapping& mapping) {
  auto socket =
      co_await GatewaySocket::open(mapping.local_ip, mapping.gateway, mapping.server_port);
  if (!socket) co_return tl::unexpected(Error(socket.error()));
  protocol::MapData data;
  data.nonce = mapping.nonce;
  data.protocol = mapping.protocol;
  data.local_port = mapping.local_port;
  data.external_port = 0;
  data.external_address = protocol::mapped(asio::ip::address_v4::any());
  auto sent = co_await socket->send(protocol::encode(protocol::Request{0, mapping.local_ip, data}));
  if (!sent) co_return tl::unexpected(Error(sent.error()));
  co_return tl::expected<void, Error>{};
}

asio::awaitable<tl::expected<protocol::Response, Error>> probe_available_fallible(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port) {
  auto socket = co_await GatewaySocket::open(local_ip, gateway, server_port);
  if (!socket) co_return tl::unexpected(Error(socket.error()));
  co_return co_await exchange(*socket, protocol::Request{0, local_ip, protocol::Announce{}});
}

asio::awaitable<std::optional<std::chrono::steady_clock::time_point>> probe_available(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port) {
  auto response = co_await probe_available_fallible(local_ip, gateway, server_port);
  if (!response) {
    log().debug("probe failed: {}", response.error().text());
    co_return std::nullopt;
  }
  log().trace("probe response: {}", protocol::debug(*response));
  if (!std::holds_alternative<protocol::Announce>(response->data)) {
    log().debug("server returned an unexpected response type for probe");
    co_return std::nullopt;
  }
  co_return std::chrono::steady_clock::now();
}

}  // namespace port_mapping::pcp
