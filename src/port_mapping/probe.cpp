#include "port_mapping/probe.h"

// GCC 12 reports a false mismatched-new-delete on the frames of large coroutines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "port_mapping/log.h"
#include "port_mapping/mapping.h"
#include "port_mapping/nat_pmp/client.h"
#include "port_mapping/pcp/client.h"
#include "port_mapping/upnp/mapping.h"

namespace port_mapping {

namespace {
using Clock = std::chrono::steady_clock;
using Seen = std::optional<Clock::time_point>;
using UpnpSeen = std::optional<std::pair<upnp::Gateway, Clock::time_point>>;

bool fresh(const Seen& seen, Clock::time_point now) {
  return seen && *seen + kAvailabilityTrust > now;
}

std::string gateway_text(const UpnpSeen& g) {
  return g ? "\"" + g->first.url_text() + "\"" : "None";
}

asio::awaitable<UpnpSeen> probe_upnp(bool run, upnp::SearchOptions search,
                                     std::shared_ptr<Metrics> metrics) {
  if (!run) co_return std::nullopt;
  raise(metrics->upnp_probe_runs);
  auto found = co_await upnp::probe_available(search);
  if (!found) raise(metrics->upnp_probe_failures);
  log().trace("tick: upnp probe ready");
  co_return found;
}

asio::awaitable<Seen> probe_pcp(bool run, asio::ip::address_v4 local, asio::ip::address_v4 gateway,
                                uint16_t port, std::shared_ptr<Metrics> metrics) {
  if (!run) co_return std::nullopt;
  raise(metrics->pcp_probe_runs);
  auto seen = co_await pcp::probe_available(local, gateway, port);
  log().trace("tick: pcp probe ready");
  co_return seen;
}

asio::awaitable<Seen> probe_nat_pmp(bool run, asio::ip::address_v4 local,
                                    asio::ip::address_v4 gateway, uint16_t port) {
  if (!run) co_return std::nullopt;
  auto seen = co_await nat_pmp::probe_available(local, gateway, port);
  log().trace("tick: nat_pmp probe ready");
  co_return seen;
}
}  // namespace

std::string ProbeOutput::debug() const {
  return fmt::format("ProbeOutput {{ upnp: {}, pcp: {}, nat_pmp: {} }}", upnp, pcp, nat_pmp);
}

Probe Probe::initial(Clock::time_point now) {
  Probe p;
  // The steady clock counts from the boot, and its signed count goes back past that without
  // trouble: a machine up for less than 600 s must not look as if it had just probed, which kept
  // the first mapping attempt from trying PCP and NAT-PMP at all.
  p.started_at = now - kAvailabilityTrust;
  return p;
}

ProbeOutput Probe::output(Clock::time_point now) const {
  return {upnp_gateway && upnp_gateway->second + kAvailabilityTrust > now, fresh(pcp_seen_at, now),
          fresh(nat_pmp_seen_at, now)};
}

void Probe::merge(Probe next, Metrics& metrics) {
  if (next.upnp_gateway) {
    raise(metrics.upnp_found);
    if (!upnp_gateway || !upnp_gateway->first.same_as(next.upnp_gateway->first)) {
      raise(metrics.upnp_gateway_changes);
      log().debug("upnp gateway changed {} -> {}", gateway_text(upnp_gateway),
                  gateway_text(next.upnp_gateway));
    }
    upnp_gateway = std::move(next.upnp_gateway);
  }
  if (next.pcp_seen_at) {
    raise(metrics.pcp_found);
    pcp_seen_at = next.pcp_seen_at;
  }
  if (next.nat_pmp_seen_at) nat_pmp_seen_at = next.nat_pmp_seen_at;
  started_at = next.started_at;
}

asio::awaitable<Probe> run_probe(Config config, ProbeOutput previous, asio::ip::address_v4 local_ip,
                                 asio::ip::address_v4 gateway, std::shared_ptr<Metrics> metrics) {
  using namespace asio::experimental::awaitable_operators;
  Probe record;
  record.started_at = Clock::now();
  bool upnp = config.upnp_enabled && !previous.upnp;
  bool pcp = config.pcp_enabled && !previous.pcp;
  bool nat_pmp = config.nat_pmp_enabled && !previous.nat_pmp;
  uint16_t port = config.network.gateway_port;
  auto [u, p, n] = co_await (probe_upnp(upnp, search_options(config.network, local_ip), metrics) &&
                             probe_pcp(pcp, local_ip, gateway, port, metrics) &&
                             probe_nat_pmp(nat_pmp, local_ip, gateway, port));
  record.upnp_gateway = std::move(u);
  record.pcp_seen_at = p;
  record.nat_pmp_seen_at = n;
  co_return record;
}

}  // namespace port_mapping
