#include "ui/devices/favorites.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <utility>

#include "ui/devices/codes.h"
#include "ui/service_calls/identity_lookup.h"
#include "ui/state/app_state.h"
#include "util/encoding.h"

namespace ui {
namespace {

constexpr auto kStatusInterval = std::chrono::seconds(30);

const std::string* string_member(const nlohmann::json& element, const char* name) {
  auto it = element.find(name);
  if (it == element.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

FavoriteMap parse_favorite_devices(std::string_view text) {
  FavoriteMap favorites;
  auto list = nlohmann::json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return favorites;
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    const std::string* code = string_member(element, "code");
    const std::string* alias = string_member(element, "alias");
    const std::string* endpoint = string_member(element, "endpoint_id");
    if (!code || !alias || !endpoint) continue;
    FavoriteDevice favorite;
    favorite.code = normalize_pairing_code(*code);
    favorite.alias = std::string(util::trim(*alias));
    favorite.endpoint_id = *endpoint;
    if (!is_valid_identity_code(favorite.code) || favorite.alias.empty()) continue;
    // A later element with the same endpoint id replaces the earlier one.
    favorites[favorite.endpoint_id] = std::move(favorite);
  }
  return favorites;
}

std::optional<std::string> favorite_key_of(std::string_view card_key) {
  if (!card_key.starts_with(kFavoriteKeyPrefix)) return std::nullopt;
  return std::string(card_key.substr(kFavoriteKeyPrefix.size()));
}

bool favorite_selectable(const AppState& state, const std::string& endpoint_id) {
  auto it = state.favorites.find(endpoint_id);
  return it != state.favorites.end() && !it->second.needs_repair &&
         (it->second.ticket || state.staging_capabilities.enabled);
}

std::string favorite_devices_json(const FavoriteMap& favorites) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& [endpoint, favorite] : favorites)
    list.push_back({{"alias", favorite.alias},
                    {"code", favorite.code},
                    {"endpoint_id", favorite.endpoint_id}});
  try {
    return list.dump();
  } catch (const nlohmann::json::exception&) {
    return "[]";
  }
}

void check_favorite_status(const EventQueueHandle& events, const std::string& rendezvous,
                           const std::vector<std::string>& codes) {
  std::optional<std::string> base;
  if (!util::trim(rendezvous).empty()) base = rendezvous;
  auto failure = look_up_identity_codes(
      std::move(base), codes,
      [&](const std::string& code, util::Result<room::IdentityRecord> outcome) {
        std::optional<room::IdentityRecord> record;
        if (outcome) record = std::move(*outcome);
        push_event(events, UiEvent::FavoriteStatus{code, std::move(record)});
      });
  // Without a client every favourite counts as not found; without a runtime nothing was asked.
  if (failure && failure->stage == IdentityLookupFailure::Stage::Client)
    for (const std::string& code : codes) push_event(events, UiEvent::FavoriteStatus{code, {}});
  push_event(events, UiEvent::FavoriteStatusDone{});
}

void AppState::persist_favorites() {
  settings["favoriteDevices"] = favorite_devices_json(favorites);
  persist_settings();
}

// The interval runs from the start of one check to the earliest start of the next, also when
// there is nothing to check.
void AppState::refresh_favorite_status() {
  if (favorite_status_running || now() < favorite_status_due) return;
  favorite_status_due = now() + kStatusInterval;
  if (favorites.empty()) return;
  favorite_status_running = true;
  std::vector<std::string> codes;
  for (const auto& [endpoint, favorite] : favorites) codes.push_back(favorite.code);
  bool started = workers->start(
      "kavri-zori-favorite-status",
      [events = events, rendezvous = setting("sendRendezvous"), codes = std::move(codes)](
          std::stop_token) { check_favorite_status(events, rendezvous, codes); });
  if (!started) favorite_status_running = false;
}

}  // namespace ui
