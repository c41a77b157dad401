// The UPnP IGD client: SSDP search for an Internet Gateway Device, its device description, and the
// WANIPConnection operations over SOAP. HTTP goes through libcurl on the blocking pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "port_mapping/error.h"
#include "util/asio.h"

namespace port_mapping::upnp {

// How long one SOAP request may take before it fails.
inline constexpr std::chrono::milliseconds kRequestTimeout{5000};

enum class Protocol : uint8_t { Udp, Tcp };

// A gateway found by the search: where it listens, its description's URL and the control URL and
// type of its WANIPConnection service.
struct Gateway {
  asio::ip::tcp::endpoint addr;
  std::string root_url;
  std::string control_url;
  std::string service_type;
  bool supports_add_any = false;  // the service offers AddAnyPortMapping (version 2)

  // Two gateways are the same when their addresses and description URLs are.
  bool same_as(const Gateway& other) const {
    return addr == other.addr && root_url == other.root_url;
  }
  // "http://<addr><root path>" for log lines.
  std::string url_text() const;
};

struct SearchOptions {
  asio::ip::udp::endpoint target;                 // the SSDP group (or, in tests, a fake gateway)
  std::optional<asio::ip::address_v4> interface;  // where the search leaves; none: the default
  std::chrono::milliseconds timeout{1000};
};

// Sends one M-SEARCH and takes the first answer whose device offers a WANIPConnection service.
// A window that passes without any answer is an I/O time-out error; answers that lead to no usable
// device give the last IGD client error.
asio::awaitable<tl::expected<Gateway, std::variant<IoError, IgdError>>> search(
    SearchOptions options);

// The device description at `location`: the gateway it describes, or why it is unusable.
tl::expected<Gateway, IgdError> gateway_from_description(std::string_view location,
                                                         std::string_view description);

asio::awaitable<tl::expected<asio::ip::address, IgdError>> get_external_ip(const Gateway& gw);
asio::awaitable<tl::expected<void, IgdError>> add_port(const Gateway& gw, Protocol proto,
                                                       uint16_t external_port,
                                                       asio::ip::tcp::endpoint internal,
                                                       uint32_t lease_seconds,
                                                       std::string_view description);
// Lets the gateway choose the external port; returns it.
asio::awaitable<tl::expected<uint16_t, IgdError>> add_any_port(const Gateway& gw, Protocol proto,
                                                               asio::ip::tcp::endpoint internal,
                                                               uint32_t lease_seconds,
                                                               std::string_view description);
asio::awaitable<tl::expected<void, IgdError>> remove_port(const Gateway& gw, Protocol proto,
                                                          uint16_t external_port);

// The error that a SOAP answer with HTTP status `status` and `body` describes.
IgdError fault_from_answer(long status, std::string_view body);

}  // namespace port_mapping::upnp
