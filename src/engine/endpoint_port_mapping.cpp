#include "engine/endpoint_port_mapping.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/path_watch.h"
#include "port_mapping/log.h"
#include "port_mapping/mapping.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace engine {
namespace {

std::optional<std::string_view> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string_view(v);
}

// Every live mapper of this process, so that the engine's exit can remove their mappings.
struct Registry {
  std::mutex mutex;
  uint64_t next_id = 0;
  std::map<uint64_t, port_mapping::Client> clients;
};

Registry& registry() {
  // Never destroyed: the engine ends with _Exit, and tasks may still reach it until then.
  static Registry* r = new Registry;
  return *r;
}

bool has_relay_servers(const p2p::Endpoint& endpoint) {
  const auto& mode = endpoint.relay_mode();
  switch (mode.kind) {
    case p2p::RelayMode::Kind::Disabled:
      return false;
    case p2p::RelayMode::Kind::Default:
      return !p2p::default_relay_urls().empty();
    case p2p::RelayMode::Kind::Custom:
      return !mode.relays.empty();
  }
  return false;
}

std::optional<p2p::SocketAddr> socket_addr(const std::optional<port_mapping::ExternalAddress>& a) {
  if (!a) return std::nullopt;
  return p2p::SocketAddr(a->ip, a->port);
}

// The endpoint's side of the mapper. Its direct addresses are gathered again on every change of
// the external address and every `refresh`. On a change an endpoint with relay servers asks the
// mapper to keep a mapping, which starts a new attempt while none is held. The periodic refresh
// asks again only once the attempt asked for last has had its time: a new request replaces the
// attempt still running, and one whose gateway hangs on its UPnP requests would then never reach
// its PCP and NAT-PMP fallbacks. So a gateway that was slow or failed at first is asked again.
// Ends when the mapper has shut down or the endpoint is gone.
asio::awaitable<void> advertise_mapping(std::weak_ptr<p2p::Endpoint> weak,
                                        port_mapping::Client client,
                                        port_mapping::AddressWatch::Watcher watcher,
                                        std::chrono::steady_clock::duration refresh,
                                        std::chrono::steady_clock::duration longest_attempt) {
  using namespace asio::experimental::awaitable_operators;
  using Clock = std::chrono::steady_clock;
  // The port's first attempt started with the mapper.
  Clock::time_point last_asked = Clock::now();
  for (;;) {
    auto change = watcher.changed();
    auto tick = rt::sleep_for(refresh);
    auto woke = co_await (std::move(change) || std::move(tick));
    auto endpoint = weak.lock();
    if (!endpoint) co_return;
    if (woke.index() == 0 && !std::get<0>(woke)) {
      endpoint->set_mapped_addr(std::nullopt);
      co_return;
    }
    endpoint->set_mapped_addr(socket_addr(watcher.get()));
    const bool changed = woke.index() == 0;
    if (has_relay_servers(*endpoint) && (changed || Clock::now() - last_asked >= longest_attempt)) {
      client.procure_mapping();
      last_asked = Clock::now();
    }
  }
}

asio::awaitable<void> shut_down_and_forget(uint64_t id, port_mapping::Client client) {
  co_await client.shutdown();
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.clients.erase(id);
}

}  // namespace

std::optional<port_mapping::Config> port_mapping_config(
    std::optional<std::string_view> protocols, std::optional<std::string_view> renew_secs) {
  port_mapping::Config config;
  if (protocols) {
    config.upnp_enabled = config.pcp_enabled = config.nat_pmp_enabled = false;
    std::string_view rest = *protocols;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string_view word = util::trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (word == "upnp") config.upnp_enabled = true;
      if (word == "pcp") config.pcp_enabled = true;
      if (word == "nat-pmp") config.nat_pmp_enabled = true;
    }
    if (!config.upnp_enabled && !config.pcp_enabled && !config.nat_pmp_enabled) {
      return std::nullopt;
    }
  }
  if (renew_secs) {
    uint32_t secs = 0;
    auto [end, ec] =
        std::from_chars(renew_secs->data(), renew_secs->data() + renew_secs->size(), secs);
    if (ec == std::errc() && end == renew_secs->data() + renew_secs->size() && secs > 0) {
      std::chrono::steady_clock::duration bound = std::chrono::seconds(secs);
      config.max_half_lifetime = bound;
      config.min_half_lifetime = std::min(config.min_half_lifetime, bound);
    }
  }
  return config;
}

std::optional<port_mapping::Config> port_mapping_config_from_env() {
  return port_mapping_config(env(kPortMappingEnv), env(kPortMappingRenewEnv));
}

struct EndpointPortMapping::State {
  uint64_t id = 0;
  port_mapping::Client client;
};

std::optional<EndpointPortMapping> EndpointPortMapping::start(
    const std::shared_ptr<p2p::Endpoint>& endpoint, port_mapping::Config config,
    std::chrono::steady_clock::duration refresh) {
  std::optional<uint16_t> port;
  for (const auto& local : endpoint->bound_sockets()) {
    if (local.address().is_v4()) {
      port = local.port();
      break;
    }
  }
  if (!port || *port == 0) {
    port_mapping::log().debug("no IPv4 socket with a port to map; skipping port mapping");
    return std::nullopt;
  }
  const auto longest_attempt = port_mapping::longest_attempt(config);
  auto client = port_mapping::Client::with_metrics(std::move(config),
                                                   std::make_shared<port_mapping::Metrics>());
  auto watcher = client.watch_external_address(rt::Runtime::get().executor());
  client.update_local_port(*port);
  std::weak_ptr<p2p::Endpoint> weak = endpoint;
  rt::spawn_scoped(advertise_mapping(weak, client, std::move(watcher), refresh, longest_attempt))
      .detach();
  auto state = std::make_shared<State>(State{0, client});
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  state->id = r.next_id++;
  r.clients.emplace(state->id, client);
  return EndpointPortMapping(std::move(state));
}

EndpointPortMapping::~EndpointPortMapping() {
  if (!state_) return;
  rt::spawn_scoped(shut_down_and_forget(state_->id, state_->client)).detach();
}

const port_mapping::Client& EndpointPortMapping::client() const {
  return state_->client;
}

bool carries_port_mapping(const p2p::Endpoint& endpoint, const p2p::EndpointAddr& addr) {
  if (has_mapped_addr(addr)) return true;
  auto mapped = endpoint.mapped_addr();
  return mapped && addr.addrs.count(p2p::TransportAddr::ip(*mapped)) > 0;
}

asio::awaitable<void> release_port_mappings() {
  std::vector<port_mapping::Client> clients;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [id, client] : r.clients) clients.push_back(client);
  }
  for (const auto& client : clients) co_await client.shutdown();
}

}  // namespace engine
