// The devices the desktop sends to besides the LAN: favourite (paired) devices reached by their
// identity code, and a device found by an identity-code lookup that waits for its name.
#pragma once

#include <optional>
#include <string>

namespace ui {

struct FavoriteDevice {
  std::string code;  // identity code
  std::string alias;
  std::string endpoint_id;
  // Present while the device is online with a ticket of its own endpoint.
  std::optional<std::string> ticket;
  // The identity code now answers for another endpoint.
  bool needs_repair = false;
  bool operator==(const FavoriteDevice&) const = default;
};

struct PairedDeviceCandidate {
  std::string code;
  std::string endpoint_id;
  std::optional<std::string> ticket;
  bool operator==(const PairedDeviceCandidate&) const = default;
};

}  // namespace ui
