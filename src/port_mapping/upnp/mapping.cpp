#include "port_mapping/upnp/mapping.h"

// GCC 12 reports a false mismatched-new-delete on the frames of large coroutines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "port_mapping/log.h"

namespace port_mapping::upnp {

namespace {

using Port = tl::expected<uint16_t, IgdError>;

bool only_permanent(const IgdError& e) {
  return e.kind == IgdError::Kind::OnlyPermanentLeasesSupported;
}

asio::awaitable<Port> add_any_permanent_port(const Gateway& gw, Protocol proto,
                                             asio::ip::tcp::endpoint internal) {
  auto port = co_await add_any_port(gw, proto, internal, kPermanentLease, kMappingDescription);
  if (!port) {
    log().debug("UPnP permanent AddAnyPortMapping fallback failed error={}",
                port.error().message());
  }
  co_return port;
}

constexpr const char* kOnlyPermanentLine =
    "UPnP gateway accepts only permanent leases; retrying with lease duration 0";

}  // namespace

asio::awaitable<tl::expected<Gateway, Error>> discover(SearchOptions search) {
  auto found = co_await upnp::search(search);
  if (found) co_return *found;
  if (auto* io = std::get_if<IoError>(&found.error())) {
    Error e(*io);
    log().debug("UPnP gateway discovery failed error={}", e.text());
    co_return tl::unexpected(std::move(e));
  }
  Error e(Error::Kind::Search, std::get<IgdError>(found.error()));
  log().debug("UPnP gateway discovery failed error={}", e.alternate());
  co_return tl::unexpected(std::move(e));
}

asio::awaitable<tl::expected<Mapping, Error>> Mapping::create(
    asio::ip::address_v4 local_ip, uint16_t local_port, std::optional<Gateway> gateway,
    std::optional<uint16_t> preferred_port, Protocol protocol, SearchOptions search) {
  if (!gateway) {
    auto found = co_await discover(search);
    if (!found) co_return tl::unexpected(found.error());
    gateway = *found;
  }
  const Gateway& gw = *gateway;
  auto ip = co_await get_external_ip(gw);
  if (!ip) {
    log().debug("UPnP external-IP query failed error={}", ip.error().message());
    co_return tl::unexpected(Error(Error::Kind::GetExternalIp, ip.error()));
  }
  if (!ip->is_v4()) co_return tl::unexpected(Error(Error::Kind::NotIpv4));
  Mapping m{protocol, gw, ip->to_v4(), 0, kTimedHalfLifetime};
  asio::ip::tcp::endpoint internal(local_ip, local_port);
  auto done = [&](uint16_t port, std::chrono::seconds half) {
    m.external_port = port;
    m.half_lifetime = half;
    return m;
  };

  bool permanent_only = false;
  if (preferred_port) {
    auto added = co_await add_port(gw, protocol, *preferred_port, internal, kTimedLeaseSeconds,
                                   kMappingDescription);
    if (added) co_return done(*preferred_port, kTimedHalfLifetime);
    if (only_permanent(added.error())) {
      log().debug(kOnlyPermanentLine);
      permanent_only = true;
      auto permanent = co_await add_port(gw, protocol, *preferred_port, internal, kPermanentLease,
                                         kMappingDescription);
      if (permanent) co_return done(*preferred_port, kPermanentHalfLifetime);
      log().debug("UPnP permanent preferred-port mapping failed error={}",
                  permanent.error().message());
    } else {
      log().debug("UPnP preferred-port mapping failed error={}", added.error().message());
    }
  }

  Port port = tl::unexpected(IgdError{});
  std::chrono::seconds half = kPermanentHalfLifetime;
  if (permanent_only) {
    port = co_await add_any_permanent_port(gw, protocol, internal);
  } else {
    port = co_await add_any_port(gw, protocol, internal, kTimedLeaseSeconds, kMappingDescription);
    half = kTimedHalfLifetime;
    if (!port && only_permanent(port.error())) {
      log().debug(kOnlyPermanentLine);
      half = kPermanentHalfLifetime;
      bool preferred_granted = false;
      if (preferred_port) {
        auto permanent = co_await add_port(gw, protocol, *preferred_port, internal, kPermanentLease,
                                           kMappingDescription);
        if (permanent) {
          port = *preferred_port;
          preferred_granted = true;
        } else {
          log().debug("UPnP permanent preferred-port mapping failed; trying any port error={}",
                      permanent.error().message());
        }
      }
      if (!preferred_granted) port = co_await add_any_permanent_port(gw, protocol, internal);
    } else if (!port) {
      log().debug("UPnP AddAnyPortMapping request failed error={}", port.error().message());
    }
  }
  if (!port) co_return tl::unexpected(Error::add_any_port(port.error()));
  if (*port == 0) co_return tl::unexpected(Error(Error::Kind::ZeroExternalPort));
  co_return done(*port, half);
}

asio::awaitable<tl::expected<void, Error>> Mapping::release() const {
  auto removed = co_await remove_port(gateway, protocol, external_port);
  if (!removed) co_return tl::unexpected(Error(Error::Kind::RemovePort, removed.error()));
  co_return tl::expected<void, Error>{};
}

std::string Mapping::debug() const {
  return fmt::format(
      "Mapping {{ protocol: {}, gateway: {}, external_ip: {}, external_port: {}, "
      "half_lifetime: {}s }}",
      protocol == Protocol::Udp ? "Udp" : "Tcp", gateway.url_text(), external_ip.to_string(),
      external_port, half_lifetime.count());
}

asio::awaitable<std::optional<std::pair<Gateway, std::chrono::steady_clock::time_point>>>
probe_available(SearchOptions search) {
  auto found = co_await upnp::search(search);
  if (found) co_return std::make_pair(*found, std::chrono::steady_clock::now());
  if (auto* io = std::get_if<IoError>(&found.error())) {
    log().debug("upnp probe timed out: {}", io->text);
  } else {
    log().debug("upnp probe failed: {}", std::get<IgdError>(found.error()).message());
  }
  co_return std::nullopt;
}

}  // namespace port_mapping::upnp
