#include "engine/endpoint_setup.h"

#include <fmt/format.h>

#include "core/identity.h"
#include "core/output.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace asio::experimental::awaitable_operators;

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

util::Result<p2p::EndpointBuilder> make_builder(const p2p::SecretKey& key,
                                                const EndpointSetup& setup, uint16_t port) {
  auto builder = p2p::Endpoint::builder();
  builder.secret_key(key);
  if (setup.receive) builder.alpns({std::string(kTransferAlpn)});
  KZ_TRY(builder, apply_bind_port(std::move(builder), port));
  return apply_relay_choice(setup.relay, std::move(builder));
}

}  // namespace

p2p::EndpointBuilder apply_relay_choice(const RelayChoice& choice, p2p::EndpointBuilder builder) {
  switch (choice.kind) {
    case RelayChoice::Kind::Default:
      break;
    case RelayChoice::Kind::NoRelay:
      builder.relay_mode(p2p::RelayMode::disabled());
      break;
    case RelayChoice::Kind::LanOnly:
      builder.relay_mode(p2p::RelayMode::disabled());
      builder.clear_relay_transports();
      builder.clear_address_lookup();
      break;
    case RelayChoice::Kind::Custom: {
      auto urls = p2p::default_relay_urls();
      urls.insert(urls.end(), choice.urls.begin(), choice.urls.end());
      builder.relay_mode(p2p::RelayMode::custom(std::move(urls)));
      break;
    }
  }
  return builder;
}

util::Result<p2p::EndpointBuilder> apply_bind_port(p2p::EndpointBuilder builder, uint16_t port) {
  if (port == 0) return builder;
  KZ_TRY(auto addr, util::with_context(p2p::parse_socket_addr(fmt::format("0.0.0.0:{}", port)),
                                       "parse fixed UDP bind address"));
  KZ_TRY_VOID(
      util::with_context(builder.bind_addr_v4(addr, 0, true), "configure fixed UDP bind port"));
  return builder;
}

bool is_address_in_use(const util::Error& error) {
  for (const auto& frame : error.frames()) {
    if (!frame.os_error) continue;
    if (*frame.os_error == std::errc::address_in_use || frame.os_error->value() == 10048)
      return true;
  }
  std::string text = error.chain();
  if (text.find("10048") != std::string::npos ||
      text.find("Only one usage of each socket address") != std::string::npos)
    return true;
  return ascii_lower(text).find("address already in use") != std::string::npos;
}

asio::awaitable<void> wait_online(const p2p::Endpoint& endpoint, std::chrono::milliseconds limit) {
  log_line("connecting to the relay network...");
  auto timeout = [](std::chrono::milliseconds d) -> asio::awaitable<void> {
    co_await rt::sleep_for(d);
  };
  auto result = co_await (endpoint.online() || timeout(limit));
  if (result.index() == 1) {
    log_line(fmt::format("WARNING: relay not online after {}s; cause unknown - continuing anyway",
                         std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
  }
}

namespace {

util::Result<std::shared_ptr<p2p::Endpoint>> bind_with_fallback(const EndpointSetup& setup) {
  KZ_TRY(auto key,
         setup.secret_key ? util::Result<p2p::SecretKey>(*setup.secret_key) : load_secret_key());
  KZ_TRY(auto builder, make_builder(key, setup, setup.bind_port));
  auto bound = builder.bind();
  if (bound) return bound;
  if (setup.bind_port == 0 || !is_address_in_use(bound.error()))
    return util::fail(std::move(bound.error()).context(setup.label));
  log_line(fmt::format(
      "WARNING: configured UDP port {} is already in use; retrying with an automatic port",
      setup.bind_port));
  write_raw_stdout_line(fmt::format("BIND_PORT_FALLBACK\t{}", setup.bind_port));
  KZ_TRY(auto retry, make_builder(key, setup, 0));
  return util::with_context(retry.bind(),
                            setup.label + " after retrying with an automatic UDP port");
}

}  // namespace

asio::awaitable<util::Result<BoundEndpoint>> bind_endpoint_with_port_fallback(
    const EndpointSetup& setup) {
  auto bound = bind_with_fallback(setup);
  if (!bound) co_return util::fail(std::move(bound.error()));
  std::shared_ptr<p2p::Endpoint> endpoint = *bound;
  BoundEndpoint out{endpoint, rt::TaskHandle(), std::nullopt};
  if (auto config = port_mapping_config_from_env()) {
    out.port_mapping = EndpointPortMapping::start(endpoint, std::move(*config));
  }
  out.diagnostics = spawn_endpoint_diagnostics(endpoint);
  log_network_snapshot();
  if (setup.relay.uses_relays()) {
    co_await wait_online(*endpoint);
    co_await print_net_report(*endpoint);
  }
  co_return out;
}

}  // namespace engine
