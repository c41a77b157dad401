// The device cards of the Send page as rows: paired favourites, devices heard on the LAN and this
// device's pairing-code cards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/state/app_state.h"
#include "ui/values/row_records.h"

namespace ui {

// The model when the name is the entry's default name and a model is known; else the shown name.
std::string peer_card_name(std::string_view language, const PeerDevice& peer);
// The model as a second line, unless it is empty or already shown as the name.
std::string peer_card_model(const PeerDevice& peer);

// One row per favourite: those with a ticket first, then by the lower-cased alias.
std::vector<DeviceRow> favorite_device_rows(const AppState& state, std::string_view language);
// One row per entry of the LAN map, online rows first, leaving out devices whose endpoint waits
// in the naming dialog.
std::vector<DeviceRow> lan_device_rows(const AppState& state, std::string_view language);

}  // namespace ui
