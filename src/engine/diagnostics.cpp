#include "engine/diagnostics.h"

#include <fmt/format.h>

#include "core/output.h"

namespace engine {
namespace {

using namespace asio::experimental::awaitable_operators;

std::string mapping_line(const char* family, const std::optional<bool>& varies) {
  if (!varies) return fmt::format("  {} mapping behavior: unknown", family);
  if (!*varies)
    return fmt::format("  {} observed mapping is endpoint-independent; inbound filtering untested",
                       family);
  return fmt::format("  {} observed mapping VARIES across probed destinations; filtering untested",
                     family);
}

std::string debug_addr(const std::optional<p2p::SocketAddr>& a) {
  return p2p::debug_optional(a ? std::optional(p2p::to_string(*a)) : std::nullopt);
}

std::string debug_report(const std::optional<p2p::NetReport>& r) {
  return r ? "Some(" + r->debug() + ")" : "None";
}

asio::awaitable<void> diagnostics_task(std::shared_ptr<p2p::Endpoint> endpoint) {
  auto start = std::chrono::steady_clock::now();
  auto ex = co_await asio::this_coro::executor;
  auto addr_watch = endpoint->watch_addr(ex);
  auto report_watch = endpoint->watch_net_report(ex);
  log_line("endpoint snapshot: " + endpoint->addr().debug());
  bool addr_open = true, report_open = true;
  while (addr_open || report_open) {
    if (addr_open && report_open) {
      auto which = co_await (addr_watch.next() || report_watch.next());
      if (which.index() == 0) {
        auto& v = std::get<0>(which);
        if (!v) {
          addr_open = false;
          continue;
        }
        log_line(fmt::format("[endpoint +{}s] candidate addresses: {}",
                             seconds_2(std::chrono::steady_clock::now() - start), v->debug()));
      } else {
        auto& v = std::get<1>(which);
        if (!v) {
          report_open = false;
          continue;
        }
        log_line(fmt::format("[endpoint +{}s] net_report update: {}",
                             seconds_2(std::chrono::steady_clock::now() - start),
                             debug_report(*v)));
      }
    } else if (addr_open) {
      auto v = co_await addr_watch.next();
      if (!v) break;
      log_line(fmt::format("[endpoint +{}s] candidate addresses: {}",
                           seconds_2(std::chrono::steady_clock::now() - start), v->debug()));
    } else {
      auto v = co_await report_watch.next();
      if (!v) break;
      log_line(fmt::format("[endpoint +{}s] net_report update: {}",
                           seconds_2(std::chrono::steady_clock::now() - start), debug_report(*v)));
    }
  }
}

asio::awaitable<std::optional<p2p::NetReport>> first_report(const p2p::Endpoint& endpoint) {
  auto watch = endpoint.watch_net_report(co_await asio::this_coro::executor);
  if (auto now = watch.get()) co_return now;
  while (auto v = co_await watch.next()) {
    if (*v) co_return *v;
  }
  co_return std::nullopt;
}

}  // namespace

std::string seconds_2(std::chrono::steady_clock::duration d) {
  return fmt::format("{:.2f}", std::chrono::duration<double>(d).count());
}

void log_network_snapshot() {
  log_line("network snapshot: Windows adapter details unavailable on this OS");
}

rt::TaskHandle spawn_endpoint_diagnostics(std::shared_ptr<p2p::Endpoint> endpoint) {
  return rt::spawn_scoped(diagnostics_task(std::move(endpoint)));
}

std::vector<std::string> net_report_lines(const p2p::NetReport& r) {
  return {
      "--- NAT report ---",
      fmt::format("  UDP: v4={} v6={} | global addr: v4={} v6={}", r.udp_v4, r.udp_v6,
                  debug_addr(r.global_v4), debug_addr(r.global_v6)),
      fmt::format("  preferred relay: {}",
                  p2p::debug_optional(r.preferred_relay ? std::optional(r.preferred_relay->str())
                                                        : std::nullopt)),
      fmt::format("  relay latencies: {}", p2p::debug_relay_latencies(r.relay_latencies)),
      mapping_line("IPv4", r.mapping_varies_v4),
      mapping_line("IPv6", r.mapping_varies_v6),
      "------------------",
  };
}

asio::awaitable<void> print_net_report(const p2p::Endpoint& endpoint,
                                       std::chrono::milliseconds limit) {
  auto timeout = [](std::chrono::milliseconds d) -> asio::awaitable<void> {
    co_await rt::sleep_for(d);
  };
  auto result = co_await (first_report(endpoint) || timeout(limit));
  const auto* report = std::get_if<0>(&result);
  if (!report || !*report) {
    log_line(fmt::format("NAT report: timed out after {}s (continuing)",
                         std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    co_return;
  }
  for (const auto& line : net_report_lines(**report)) log_line(line);
}

}  // namespace engine
