// A device seen on the LAN, or one of this device's own pairing-code cards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

struct PeerDevice {
  std::string device_id;  // the LAN device id; the host process key of a pairing-code card
  std::string name;
  std::string device_type;
  std::string model;
  std::string address;                          // where the announcement came from
  std::optional<std::string> ticket;            // LAN ticket; pairing-code cards have none
  std::optional<std::string> room_code;         // pairing-code cards only
  std::optional<std::string> room_process_key;  // pairing-code cards only
  uint64_t last_seen_ms = 0;
  bool operator==(const PeerDevice&) const = default;
};

}  // namespace ui
