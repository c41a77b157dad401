// The favourite (paired) devices as the setting "favoriteDevices" stores them, and their online
// check through the identity service.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/events/event_queue.h"
#include "ui/values/devices.h"

namespace ui {

struct AppState;

inline constexpr std::string_view kFavoriteKeyPrefix = "favorite:";

using FavoriteMap = std::map<std::string, FavoriteDevice>;

// The stored favourites by endpoint id; what is not valid JSON, not an array, or an element that
// lacks a string member, a valid code or a non-blank alias, is left out. Never fails.
FavoriteMap parse_favorite_devices(std::string_view text);
// The compact JSON array of the setting; "[]" when the texts cannot be written as JSON.
std::string favorite_devices_json(const FavoriteMap& favorites);

// The favourite key in a card key "favorite:" + endpoint id; none for any other key.
std::optional<std::string> favorite_key_of(std::string_view card_key);
// Whether the favourite may be the send target: it exists, needs no repair, and is online or
// staging can carry the send to it.
bool favorite_selectable(const AppState& state, const std::string& endpoint_id);

// The body of the check thread: one lookup per code, in order, each reported as a
// FavoriteStatus event, then FavoriteStatusDone. A blank rendezvous means the default servers.
void check_favorite_status(const EventQueueHandle& events, const std::string& rendezvous,
                           const std::vector<std::string>& codes);

}  // namespace ui
