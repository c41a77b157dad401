// Endpoint diagnostics in the log: the network snapshot line, the background task that logs
// changes of the endpoint's addresses and network report, and the NAT report.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "p2p/endpoint.h"
#include "p2p/net_report.h"
#include "util/asio.h"
#include "util/runtime.h"

namespace engine {

void log_network_snapshot();
rt::TaskHandle spawn_endpoint_diagnostics(std::shared_ptr<p2p::Endpoint> endpoint);
asio::awaitable<void> print_net_report(const p2p::Endpoint& endpoint,
                                       std::chrono::milliseconds limit = std::chrono::seconds(20));

// The lines of the NAT report block for one report.
std::vector<std::string> net_report_lines(const p2p::NetReport& report);
// Seconds with two decimals, as the "[endpoint +{}s]" lines show them.
std::string seconds_2(std::chrono::steady_clock::duration d);

}  // namespace engine
