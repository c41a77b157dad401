#include "port_mapping/mapping.h"

// GCC 12 reports a false mismatched-new-delete on the frames of large coroutines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "port_mapping/log.h"
#include "util/runtime.h"

namespace port_mapping {

namespace {

// How often a running UPnP exchange looks whether its attempt was stopped.
constexpr auto kStopLook = std::chrono::milliseconds(20);

// Returns once `stop` is set.
asio::awaitable<void> until_stopped(std::shared_ptr<std::atomic<bool>> stop) {
  while (!stop->load()) co_await rt::sleep_for(kStopLook);
}
template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;
}  // namespace

ExternalAddress Mapping::external() const {
  return std::visit(overloaded{
                        [](const upnp::Mapping& m) {
                          return ExternalAddress{m.external_ip, m.external_port};
                        },
                        [](const pcp::Mapping& m) {
                          return ExternalAddress{m.external_address, m.external_port};
                        },
                        [](const nat_pmp::Mapping& m) {
                          return ExternalAddress{m.external_addr, m.external_port};
                        },
                    },
                    v_);
}

std::chrono::steady_clock::duration Mapping::half_lifetime() const {
  return std::visit(overloaded{
                        [](const upnp::Mapping& m) -> std::chrono::steady_clock::duration {
                          return m.half_lifetime;
                        },
                        [](const pcp::Mapping& m) -> std::chrono::steady_clock::duration {
                          return std::chrono::seconds(m.lifetime_seconds / 2);
                        },
                        [](const nat_pmp::Mapping& m) -> std::chrono::steady_clock::duration {
                          return std::chrono::seconds(m.lifetime_seconds / 2);
                        },
                    },
                    v_);
}

asio::awaitable<tl::expected<void, mapping::Error>> Mapping::release() const {
  if (const auto* u = std::get_if<upnp::Mapping>(&v_)) {
    auto r = co_await u->release();
    if (!r) co_return tl::unexpected(mapping::Error(r.error()));
  } else if (const auto* p = std::get_if<pcp::Mapping>(&v_)) {
    auto r = co_await pcp::release(*p);
    if (!r) co_return tl::unexpected(mapping::Error(r.error()));
  } else {
    auto r = co_await nat_pmp::release(std::get<nat_pmp::Mapping>(v_));
    if (!r) co_return tl::unexpected(mapping::Error(r.error()));
  }
  co_return tl::expected<void, mapping::Error>{};
}

bool Mapping::same_entry(const Mapping& other) const {
  if (v_.index() != other.v_.index()) return false;
  if (const auto* u = std::get_if<upnp::Mapping>(&v_)) {
    const auto& o = std::get<upnp::Mapping>(other.v_);
    return u->protocol == o.protocol && u->external_port == o.external_port &&
           u->gateway.addr == o.gateway.addr;
  }
  if (const auto* p = std::get_if<pcp::Mapping>(&v_)) {
    const auto& o = std::get<pcp::Mapping>(other.v_);
    return p->protocol == o.protocol && p->local_ip == o.local_ip &&
           p->local_port == o.local_port && p->gateway == o.gateway;
  }
  const auto& n = std::get<nat_pmp::Mapping>(v_);
  const auto& o = std::get<nat_pmp::Mapping>(other.v_);
  return n.local_ip == o.local_ip && n.local_port == o.local_port && n.gateway == o.gateway;
}

std::string Mapping::debug() const {
  return std::visit(overloaded{
                        [](const upnp::Mapping& m) { return "Upnp(" + m.debug() + ")"; },
                        [](const pcp::Mapping& m) { return "Pcp(" + m.debug() + ")"; },
                        [](const nat_pmp::Mapping& m) { return "NatPmp(" + m.debug() + ")"; },
                    },
                    v_);
}

upnp::SearchOptions search_options(const Network& network, asio::ip::address_v4 local_ip) {
  upnp::SearchOptions o;
  o.target = network.ssdp_target;
  if (!local_ip.is_loopback()) o.interface = local_ip;
  return o;
}

asio::awaitable<MappingResult> new_pcp(AttemptTarget t, uint16_t server_port) {
  auto proto =
      t.mapping_protocol == 1 ? pcp::protocol::MapProtocol::Tcp : pcp::protocol::MapProtocol::Udp;
  auto m = co_await pcp::request_mapping(t.local_ip, t.local_port, t.gateway, t.preferred, proto,
                                         server_port);
  if (!m) {
    log().debug("PCP mapping request failed error={}", m.error().alternate());
    co_return tl::unexpected(mapping::Error(m.error()));
  }
  co_return Mapping(*m);
}

asio::awaitable<MappingResult> new_nat_pmp(AttemptTarget t, uint16_t server_port) {
  auto proto = t.mapping_protocol == 1 ? nat_pmp::protocol::MapProtocol::Tcp
                                       : nat_pmp::protocol::MapProtocol::Udp;
  auto m = co_await nat_pmp::request_mapping(t.local_ip, t.local_port, t.gateway, t.preferred,
                                             proto, server_port);
  if (!m) {
    log().debug("NAT-PMP mapping request failed error={}", m.error().alternate());
    co_return tl::unexpected(mapping::Error(m.error()));
  }
  co_return Mapping(*m);
}

asio::awaitable<MappingResult> new_upnp(AttemptTarget t, std::optional<upnp::Gateway> gateway,
                                        upnp::SearchOptions search) {
  auto proto = t.mapping_protocol == 1 ? upnp::Protocol::Tcp : upnp::Protocol::Udp;
  std::optional<uint16_t> preferred_port;
  if (t.preferred) preferred_port = t.preferred->port;
  auto m = co_await upnp::Mapping::create(t.local_ip, t.local_port, std::move(gateway),
                                          preferred_port, proto, search);
  if (!m) {
    log().debug("UPnP mapping request failed error={}", m.error().alternate());
    co_return tl::unexpected(mapping::Error(m.error()));
  }
  co_return Mapping(*m);
}

asio::awaitable<MappingResult> upnp_attempt(AttemptTarget target,
                                            std::optional<upnp::Gateway> gateway, Config config,
                                            std::shared_ptr<std::atomic<bool>> stop) {
  // The UPnP steps wait on the gateway several times, over HTTP for up to seconds each: a stop
  // ends them at once rather than after the exchange in flight.
  using namespace asio::experimental::awaitable_operators;
  auto attempt =
      new_upnp(target, std::move(gateway), search_options(config.network, target.local_ip));
  auto stopped = until_stopped(stop);
  auto raced = co_await (std::move(attempt) || std::move(stopped));
  if (raced.index() == 1) {
    co_return tl::unexpected(mapping::Error(upnp::Error(
        IoError{std::make_error_code(std::errc::operation_canceled), "UPnP attempt stopped"})));
  }
  auto result = std::move(std::get<0>(raced));
  if (result) co_return result;
  log().debug("UPnP mapping failed error={}", result.error().alternate());
  if (config.pcp_enabled && !stop->load()) {
    result = co_await new_pcp(target, config.network.gateway_port);
    if (result) co_return result;
    log().debug("PCP mapping failed after UPnP; trying NAT-PMP error={}",
                result.error().alternate());
  }
  if (config.nat_pmp_enabled && !stop->load()) {
    result = co_await new_nat_pmp(target, config.network.gateway_port);
    if (result) co_return result;
    log().debug("NAT-PMP mapping failed after UPnP error={}", result.error().alternate());
  }
  co_return result;
}

std::chrono::steady_clock::duration longest_attempt(const Config& config) {
  std::chrono::steady_clock::duration longest{};
  if (config.upnp_enabled) {
    longest += upnp::SearchOptions{}.timeout + upnp::kMostRequests * upnp::kRequestTimeout;
  }
  if (config.pcp_enabled) longest += kReceiveWindow;
  // The mapping request, then the external-address request.
  if (config.nat_pmp_enabled) longest += 2 * kReceiveWindow;
  return longest;
}

}  // namespace port_mapping
