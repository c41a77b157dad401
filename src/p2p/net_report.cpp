/*
 * Renders a network report as one line of debug text, in which an untested or unknown value passes
 * through debug_optional and so stays distinct from false.
 */
#include "p2p/net_report.h"

namespace p2p {
namespace {

std::string opt_addr(const std::optional<SocketAddr>& a) {
  return debug_optional(a ? std::optional<std::string>(to_string(*a)) : std::nullopt);
}

// Three outcomes: none, false and true. Testing b asks whether a value exists, *b what it is.
std::string opt_bool(const std::optional<bool>& b) {
  return debug_optional(b ? std::optional<std::string>(*b ? "true" : "false") : std::nullopt);
}

}  // namespace

std::string debug_relay_latencies(
    const std::vector<std::pair<RelayUrl, std::chrono::milliseconds>>& latencies) {
  std::string out = "RelayLatencies {";
  bool first = true;
  for (const auto& [url, ms] : latencies) {
    out += first ? " " : ", ";
    first = false;
    out += url.str() + ": " + std::to_string(ms.count()) + "ms";
  }
  // No entries give "RelayLatencies {}"; two give "RelayLatencies { a: 12ms, b: 30ms }", the space
  // before the brace appearing with the first entry.
  return out + (first ? "}" : " }");
}

std::string NetReport::debug() const {
  return "Report { udp_v4: " + std::string(udp_v4 ? "true" : "false") +
         ", udp_v6: " + (udp_v6 ? "true" : "false") + ", global_v4: " + opt_addr(global_v4) +
         ", global_v6: " + opt_addr(global_v6) + ", preferred_relay: " +
         debug_optional(preferred_relay ? std::optional(preferred_relay->str()) : std::nullopt) +
         ", relay_latencies: " + debug_relay_latencies(relay_latencies) +
         ", mapping_varies_v4: " + opt_bool(mapping_varies_v4) +
         ", mapping_varies_v6: " + opt_bool(mapping_varies_v6) + " }";
}

}  // namespace p2p
