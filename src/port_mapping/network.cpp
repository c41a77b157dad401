#include "port_mapping/network.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace port_mapping {

std::optional<DefaultRoute> system_default_route() {
  // /proc/net/route lists IPv4 routes with addresses in host byte order as hex.
  std::ifstream in("/proc/net/route");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, dest, gw, flags;
    if (!(fields >> iface >> dest >> gw >> flags)) continue;
    if (dest != "00000000") continue;
    uint32_t raw = 0;
    auto [end, error] = std::from_chars(gw.data(), gw.data() + gw.size(), raw, 16);
    if (error != std::errc{} || end != gw.data() + gw.size() || raw == 0) continue;
    asio::ip::address_v4::bytes_type b{uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16),
                                       uint8_t(raw >> 24)};
    DefaultRoute route{asio::ip::address_v4(b), std::nullopt};
    // Connecting a UDP socket picks the source address toward the gateway without sending.
    asio::io_context io;
    asio::ip::udp::socket s(io);
    asio::error_code ec;
    s.open(asio::ip::udp::v4(), ec);
    if (!ec) s.connect({route.gateway, 9}, ec);
    if (!ec) {
      auto local = s.local_endpoint(ec);
      if (!ec) route.own = local.address();
    }
    return route;
  }
  return std::nullopt;
}

Network Network::system() {
  Network n;
  n.default_route = system_default_route;
  n.ssdp_target = {asio::ip::make_address_v4("239.255.255.250"), 1900};
  return n;
}

asio::awaitable<tl::expected<GatewaySocket, IoError>> GatewaySocket::open(
    asio::ip::address_v4 local, asio::ip::address_v4 gateway, uint16_t port) {
  asio::ip::udp::socket s(co_await asio::this_coro::executor);
  asio::error_code ec;
  s.open(asio::ip::udp::v4(), ec);
  if (!ec) s.bind({local, 0}, ec);
  if (!ec) s.connect({gateway, port}, ec);
  if (ec) co_return tl::unexpected(IoError::from(ec));
  co_return GatewaySocket(std::move(s));
}

asio::awaitable<tl::expected<void, IoError>> GatewaySocket::send(std::span<const uint8_t> bytes) {
  auto [ec, n] =
      co_await socket_.async_send(asio::buffer(bytes.data(), bytes.size()), rt::use_tuple);
  if (ec) co_return tl::unexpected(IoError::from(ec));
  (void)n;
  co_return tl::expected<void, IoError>{};
}

asio::awaitable<tl::expected<size_t, IoError>> GatewaySocket::receive(
    std::span<uint8_t> buffer, std::chrono::milliseconds window) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(socket_.get_executor(), window);
  auto result =
      co_await (socket_.async_receive(asio::buffer(buffer.data(), buffer.size()), rt::use_tuple) ||
                timer.async_wait(rt::use_tuple));
  if (result.index() == 1) co_return tl::unexpected(IoError::timed_out("read timeout"));
  auto [ec, n] = std::get<0>(result);
  // A datagram longer than the buffer arrives cut to it.
  if (ec && ec != asio::error::message_size) co_return tl::unexpected(IoError::from(ec));
  co_return n;
}

}  // namespace port_mapping
