#include "port_mapping/nat_pmp/client.h"

#include <array>

#include "port_mapping/log.h"
#include "port_mapping/network.h"

namespace port_mapping::nat_pmp {

namespace {

asio::awaitable<tl::expected<protocol::Response, Error>> exchange(GatewaySocket& socket,
                                                                  const protocol::Request& req) {
  auto sent = co_await socket.send(protocol::encode(req));
  if (!sent) co_return tl::unexpected(Error(sent.error()));
  std::array<uint8_t, protocol::kMaxResponseSize> buffer{};
  auto n = co_await socket.receive(buffer, kReceiveWindow);
  if (!n) co_return tl::unexpected(Error(n.error()));
  auto response = protocol::decode(std::span<const uint8_t>(buffer.data(), *n));
  if (!response) co_return tl::unexpected(Error(response.error()));
  co_return *response;
}

}  // namespace

std::string Mapping::debug() const {
  return fmt::format(
      "Mapping {{ local_ip: {}, local_port: {}, gateway: {}, external_port: {}, external_addr: "
      "{}, lifetime_seconds: {} }}",
      local_ip.to_string(), local_port, gateway.to_string(), external_port,
      external_addr.to_string(), lifetime_seconds);
}

asio::awaitable<tl::expected<Mapping, Error>> request_mapping(
    asio::ip::address_v4 local_ip, uint16_t local_port, asio::ip::address_v4 gateway,
    std::optional<ExternalAddress> preferred, protocol::MapProtocol proto, uint16_t server_port) {
  auto socket = co_await GatewaySocket::open(local_ip, gateway, server_port);
  if (!socket) co_return tl::unexpected(Error(socket.error()));
  protocol::MappingRequest req{proto, local_port, preferred ? preferred->port : uint16_t(0),
                               kRequestedLifetimeSeconds};
  auto answer = co_await exchange(*socket, req);
  if (!answer) co_return tl::unexpected(answer.error());
  const auto* map = std::get_if<protocol::PortMap>(&*answer);
  if (!map || map->proto != proto || map->private_port != local_port) {
    co_return tl::unexpected(Error(Error::Kind::UnexpectedServerResponse));
  }
  if (map->external_port == 0) co_return tl::unexpected(Error(Error::Kind::ZeroExternalPort));
  auto address = co_await exchange(*socket, protocol::ExternalAddressRequest{});
  if (!address) co_return tl::unexpected(address.error());
  const auto* public_address = std::get_if<protocol::PublicAddress>(&*address);
  if (!public_address) co_return tl::unexpected(Error(Error::Kind::UnexpectedServerResponse));
  co_return Mapping{local_ip,
                    local_port,
                    gateway,
                    map->external_port,
                    public_address->public_ip,
                    map->lifetime_seconds,
                    server_port};
}

asio::awaitable<tl::expected<void, Error>> release(const Mapping& mapping) {
  auto socket =
      co_await GatewaySocket::open(mapping.local_ip, mapping.gateway, mapping.server_port);
  if (!socket) co_return tl::unexpected(Error(socket.error()));
  auto sent = co_await socket->send(protocol::encode(
      protocol::MappingRequest{protocol::MapProtocol::Udp, mapping.local_port, 0, 0}));
  if (!sent) co_return tl::unexpected(Error(sent.error()));
  co_return tl::expected<void, Error>{};
}

asio::awaitable<tl::expected<protocol::Response, Error>> probe_available_fallible(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port) {
  auto socket = co_await GatewaySocket::open(local_ip, gateway, server_port);
  if (!socket) co_return tl::unexpected(Error(socket.error()));
  co_return co_await exchange(*socket, protocol::ExternalAddressRequest{});
}

asio::awaitable<std::optional<std::chrono::steady_clock::time_point>> probe_available(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port) {
  auto response = co_await probe_available_fallible(local_ip, gateway, server_port);
  if (!response) {
    log().debug("probe failed: {}", response.error().text());
    co_return std::nullopt;
  }
  log().trace("probe response: {}", protocol::debug(*response));
  if (!std::holds_alternative<protocol::PublicAddress>(*response)) {
    log().debug("server returned an unexpected response type for probe");
    co_return std::nullopt;
  }
  co_return std::chrono::steady_clock::now();
}

}  // namespace port_mapping::nat_pmp
