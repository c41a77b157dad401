/*
 * Converts endpoint addresses to and from ticket text, which is a prefix followed by
 * base64url-encoded JSON, and builds or narrows addresses for LAN-only use. The decoder accepts
 * just the JSON shape the encoder writes and reports anything else as a failed result. The LAN
 * functions take a list of networks as an argument, so the same rules apply to the system's
 * interfaces and to a list made by the caller.
 */
#include "core/ticket.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "util/encoding.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr const char* kNoLocalNetwork =
    "LAN-only mode could not find an active local IPv4 network interface";

// Writes an object with a single member named after the address kind, the shape
// transport_from_json insists on. An address that is neither relay nor IP is taken to be custom,
// so custom_addr() is used without a null check.
json transport_to_json(const p2p::TransportAddr& a) {
  if (auto* r = a.relay_url()) return json{{"Relay", r->str()}};
  if (auto* ip = a.ip_addr()) return json{{"Ip", p2p::to_string(*ip)}};
  // Custom text is itself JSON and is nested as a value, not as a quoted string. Text that does
  // not parse breaks an internal invariant and ends the process.
  json custom = json::parse(a.custom_addr()->text, nullptr, false);
  if (custom.is_discarded()) {
    std::fputs("internal error: EndpointAddr must serialize\n", stderr);
    std::abort();
  }
  return json{{"Custom", std::move(custom)}};
}

util::Result<p2p::TransportAddr> transport_from_json(const json& j) {
  // Exactly one member is required, which also makes begin() below valid: an empty object is
  // refused here.
  if (!j.is_object() || j.size() != 1)
    return util::fail("transport address must be an object with one member");
  auto member = j.begin();
  const std::string& key = member.key();
  const json& value = member.value();
  // Handled before the string check because a custom value may be any JSON type; dump() turns it
  // back into text that transport_to_json can parse.
  if (key == "Custom") return p2p::TransportAddr::custom(value.dump());
  if (!value.is_string()) return util::fail("transport address value must be a string");
  const auto& text = value.get_ref<const std::string&>();
  if (key == "Relay") {
    KZ_TRY(auto url, util::with_context(p2p::RelayUrl::parse(text), "invalid relay URL"));
    return p2p::TransportAddr::relay(std::move(url));
  }
  if (key == "Ip") {
    KZ_TRY(auto addr, p2p::parse_socket_addr(text));
    return p2p::TransportAddr::ip(addr);
  }
  return util::fail("unknown transport address kind " + util::quoted(key));
}

util::Result<p2p::EndpointAddr> endpoint_addr_from_json(const util::Bytes& bytes) {
  json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (j.is_discarded()) return util::fail("malformed JSON");
  if (!j.is_object()) return util::fail("expected an object");
  auto id_it = j.find("id");
  auto addrs_it = j.find("addrs");
  if (id_it == j.end()) return util::fail("missing field `id`");
  if (addrs_it == j.end()) return util::fail("missing field `addrs`");
  // With both required fields already found, a size other than 2 can only mean an extra field.
  if (j.size() != 2) return util::fail("unknown field in endpoint address");
  if (!id_it->is_string()) return util::fail("`id` must be a string");
  auto id = p2p::EndpointId::from_hex(id_it->get_ref<const std::string&>());
  if (!id) return util::fail("`id` must be 64 hexadecimal digits");
  if (!addrs_it->is_array()) return util::fail("`addrs` must be an array");
  p2p::EndpointAddr out{*id, {}};
  for (const auto& element : *addrs_it) {
    KZ_TRY(auto addr, transport_from_json(element));
    out.addrs.insert(std::move(addr));
  }
  return out;
}

int prefix_length(uint32_t mask_host_order) {
  // Contiguous masks only: the inverted mask plus one is a power of two.
  uint32_t inverted = ~mask_host_order;
  // 0xFFFFFF00 inverts to 0xFF, and 0xFF & 0x100 is 0, so the result is 24. 0xFF00FF00 inverts to
  // 0x00FF00FF, which shares bits with its successor and gives -1. A zero mask wraps around to 0
  // and returns 0.
  if ((inverted & (inverted + 1)) != 0) return -1;
  return std::popcount(mask_host_order);
}

}  // namespace

std::string encode_ticket(const p2p::EndpointAddr& addr) {
  json addrs = json::array();
  for (const auto& a : addr.addrs) addrs.push_back(transport_to_json(a));
  // The ordered type keeps `id` ahead of `addrs`; plain json would sort the keys and change the
  // ticket text.
  nlohmann::ordered_json j;
  j["id"] = addr.id.to_hex();
  j["addrs"] = addrs;
  return std::string(kTicketPrefix) + util::base64url_encode(j.dump());
}

util::Result<p2p::EndpointAddr> decode_ticket(std::string_view text) {
  // Trimming comes first so that leading whitespace cannot hide the prefix. The prefix is
  // optional: text without it is decoded as it stands.
  text = util::trim(text);
  if (text.size() >= kTicketPrefix.size() && text.substr(0, kTicketPrefix.size()) == kTicketPrefix)
    text.remove_prefix(kTicketPrefix.size());
  KZ_TRY(auto bytes,
         util::with_context(util::base64url_decode(text), "ticket is not valid base64url"));
  return util::with_context(endpoint_addr_from_json(bytes),
                            "ticket payload is not an EndpointAddr");
}

std::optional<std::string> ticket_endpoint_id(std::string_view text) {
  // Decodes the whole ticket, so a good id beside a malformed address still gives none.
  auto addr = decode_ticket(text);
  if (!addr) return std::nullopt;
  return addr->id.to_hex();
}

std::vector<LocalIpv4Network> local_ipv4_networks() {
  std::vector<LocalIpv4Network> out;
  ifaddrs* list = nullptr;
  // A failed query looks the same as having no network; the LAN functions report either as
  // kNoLocalNetwork.
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    // An interface may be listed without an address, so the pointers are checked before their
    // family is read.
    if (!it->ifa_addr || !it->ifa_netmask) continue;
    if (it->ifa_addr->sa_family != AF_INET || it->ifa_netmask->sa_family != AF_INET) continue;
    // Host byte order puts the first octet in the top bits, as the shift below and prefix_length
    // expect.
    uint32_t addr = ntohl(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
    uint32_t mask = ntohl(reinterpret_cast<sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr);
    uint8_t first = uint8_t(addr >> 24);
    if (addr == 0 || first == 127 || (first >= 224 && first <= 239)) continue;
    int prefix = prefix_length(mask);
    // Drops the -1 of a non-contiguous mask, a zero mask, and the /31 and /32 prefixes.
    if (prefix < 1 || prefix > 30) continue;
    LocalIpv4Network network{asio::ip::address_v4(addr).to_bytes(), uint8_t(prefix)};
    if (std::find(out.begin(), out.end(), network) == out.end()) out.push_back(network);
  }
  freeifaddrs(list);
  return out;
}

bool network_contains(const LocalIpv4Network& network, const asio::ip::address_v4& addr) {
  uint32_t net = asio::ip::address_v4(network.address).to_uint();
  // Shifting a 32-bit value by 32 is undefined, so prefix 0 gets its own mask, which matches every
  // address. A prefix of 24 shifts by 8 and gives 0xFFFFFF00, so the last octet is ignored.
  uint32_t mask = network.prefix_len == 0 ? 0 : ~uint32_t(0) << (32 - network.prefix_len);
  return (net & mask) == (addr.to_uint() & mask);
}

util::Result<p2p::EndpointAddr> lan_ticket_addr_for(const p2p::EndpointId& id,
                                                    const std::vector<p2p::SocketAddr>& bound,
                                                    const std::vector<LocalIpv4Network>& networks) {
  // The first IPv4 socket supplies the port for every network's address; later IPv4 sockets are
  // not considered.
  auto v4 = std::find_if(bound.begin(), bound.end(),
                         [](const p2p::SocketAddr& a) { return a.address().is_v4(); });
  if (v4 == bound.end() || v4->port() == 0)
    return util::fail("LAN-only mode could not determine the local UDP port");
  if (networks.empty()) return util::fail(kNoLocalNetwork);
  p2p::EndpointAddr out{id, {}};
  for (const auto& n : networks)
    out.add_ip(p2p::SocketAddr(asio::ip::address_v4(n.address), v4->port()));
  if (out.addrs.empty()) return util::fail("LAN-only mode could not build a local network ticket");
  return out;
}

util::Result<void> restrict_ticket_to_networks(p2p::EndpointAddr& addr,
                                               const std::vector<LocalIpv4Network>& networks) {
  // Fails before anything is erased, so `addr` is unchanged here; the failure after the erase
  // leaves it with no addresses.
  if (networks.empty()) return util::fail(kNoLocalNetwork);
  std::erase_if(addr.addrs, [&](const p2p::TransportAddr& a) {
    auto* ip = a.ip_addr();
    // Relay, custom and IPv6 entries go regardless of the networks, leaving only direct IPv4
    // addresses.
    if (!ip || !ip->address().is_v4()) return true;
    auto v4 = ip->address().to_v4();
    return std::none_of(networks.begin(), networks.end(),
                        [&](const LocalIpv4Network& n) { return network_contains(n, v4); });
  });
  if (addr.addrs.empty())
    return util::fail(
        "the selected device has no address on this local network; choose a device discovered "
        "over LAN");
  return {};
}

util::Result<void> restrict_ticket_to_local_lan(p2p::EndpointAddr& addr) {
  // Interfaces are listed anew on each call, so a network change takes effect at the next one.
  return restrict_ticket_to_networks(addr, local_ipv4_networks());
}

}  // namespace engine
