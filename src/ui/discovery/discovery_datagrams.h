// The LAN discovery datagrams (announcement, probe, goodbye) and the rules that turn what a peer
// announced into what this device shows: type words, model text and display names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/values/peer_device.h"

namespace ui {

inline constexpr uint16_t kDiscoveryPort = 47777;
inline constexpr std::string_view kDiscoveryGroup = "239.255.77.77";
inline constexpr std::string_view kDiscoveryProbe = "RARORUVUD_DISCOVER2";

// Two announcements that differ only in the type word: the older "mac" first, then "macos".
std::array<std::string, 2> discovery_announcement_packets(std::string_view device_id,
                                                          std::string_view name_base64,
                                                          std::string_view ticket_base64,
                                                          std::string_view model_base64);
// Both announcements for the record's device id, name and ticket and this device's model.
std::array<std::string, 2> discovery_announcements(std::string_view device_id,
                                                   std::string_view name, std::string_view ticket);
std::string discovery_goodbye(std::string_view device_id);

// The announced peer (device id, display name, ticket, type word, model; no address), or none
// for anything but a valid announcement of another device.
std::optional<PeerDevice> decode_discovery_peer(std::string_view datagram,
                                                std::string_view own_device_id);
// The device id of a valid goodbye of another device.
std::optional<std::string> decode_discovery_bye(std::string_view datagram,
                                                std::string_view own_device_id);
inline bool is_discovery_probe(std::string_view datagram) {
  return datagram == kDiscoveryProbe;
}

std::string normalize_discovery_device_type(std::string_view word);
// Control characters dropped, at most 80 characters kept, then white space trimmed.
std::string sanitize_device_model(std::string_view text);
// This device's model, read once per process.
const std::string& local_device_model();

// The announced name trimmed and cut to 64 non-control characters; "设备 " and the first 6
// characters of the id when it is empty or one of the product's default names.
std::string display_peer_name(std::string_view announced, std::string_view device_id);
// The default display name in the UI language; any other name unchanged.
std::string localized_peer_name(std::string_view language, std::string_view device_id,
                                std::string_view name);

}  // namespace ui
