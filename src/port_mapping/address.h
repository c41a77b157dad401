// The external address of a mapping: an IPv4 address and a non-zero port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "util/asio.h"

namespace port_mapping {

struct ExternalAddress {
  asio::ip::address_v4 ip;
  uint16_t port = 0;
  friend bool operator==(const ExternalAddress&, const ExternalAddress&) = default;
  std::string to_string() const { return fmt::format("{}:{}", ip.to_string(), port); }
};

// "Some(1.2.3.4:5)" or "None", for log lines.
inline std::string debug(const std::optional<ExternalAddress>& a) {
  return a ? "Some(" + a->to_string() + ")" : "None";
}
inline std::string debug(const std::optional<uint16_t>& p) {
  return p ? fmt::format("Some({})", *p) : "None";
}

}  // namespace port_mapping
