// The device cards and the send bar's route: which targets exist, which one is chosen, and
// whether it can be reached directly, through staging, or both.
#include <QString>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "ui/devices/device_rows.h"
#include "ui/discovery/discovery_datagrams.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish.h"
#include "ui/values/format.h"
#include "util/encoding.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

constexpr int kPairingCodeLimit = 3;
constexpr std::string_view kFavoritePrefix = "favorite:";

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool is_card(const PeerDevice& peer) {
  return peer.room_process_key.has_value();
}

const TransferSession* session_of(const AppState& state, const std::string& key) {
  auto session = state.sessions.find(key);
  return session == state.sessions.end() ? nullptr : &session->second;
}

bool session_ready(const AppState& state, const std::string& key) {
  const TransferSession* session = session_of(state, key);
  return session && session->ready;
}

// The pairing-code card made last; of two made in the same millisecond the later key.
const PeerDevice* newest_card(const AppState& state) {
  const PeerDevice* newest = nullptr;
  for (const auto& [key, peer] : state.lan_peers)
    if (is_card(peer) && (!newest || peer.last_seen_ms >= newest->last_seen_ms)) newest = &peer;
  return newest;
}

const FavoriteDevice* selected_favorite(const AppState& state) {
  if (!state.selected_device.starts_with(kFavoritePrefix)) return nullptr;
  auto favorite = state.favorites.find(state.selected_device.substr(kFavoritePrefix.size()));
  return favorite == state.favorites.end() ? nullptr : &favorite->second;
}

const PeerDevice* selected_peer(const AppState& state) {
  auto peer = state.lan_peers.find(state.selected_device);
  return peer == state.lan_peers.end() ? nullptr : &peer->second;
}

// Something whose metadata can be read: a file or folder that exists.
bool exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

bool has_content(const AppState& state, const std::string& send_text) {
  if (!util::trim(send_text).empty()) return true;
  return std::any_of(state.attachments.begin(), state.attachments.end(),
                     [](const Attachment& item) { return item.in_memory || exists(item.path); });
}

// A room confirmed by its receiver whose host still reads the plan that has not been sent yet.
bool room_takes_a_plan(const AppState& state, const PeerDevice& card) {
  const TransferSession* session = session_of(state, *card.room_process_key);
  if (!session || !session->ready || session->plan_sent) return false;
  auto process = state.processes.find(*card.room_process_key);
  return process != state.processes.end() && process->second.stdin.has_value();
}

bool direct_route(const AppState& state, const FavoriteDevice* favorite, const PeerDevice* peer) {
  if (favorite && favorite->ticket && !favorite->needs_repair) return true;
  if (peer && peer->ticket) return true;
  if (peer && is_card(*peer)) return room_takes_a_plan(state, *peer);
  return false;
}

bool stageable(const Attachment& item) {
  std::error_code error;
  if (item.is_folder()) return fs::is_directory(item.path, error);
  return item.in_memory || fs::is_regular_file(item.path, error);
}

bool staging_route(const AppState& state, const FavoriteDevice* favorite,
                   const std::string& send_text) {
  if (!favorite || !state.staging_capabilities.enabled) return false;
  if (util::trim(send_text).empty() && state.attachments.empty()) return false;
  return std::all_of(state.attachments.begin(), state.attachments.end(), stageable);
}

std::string selected_name(const std::string& language, const FavoriteDevice* favorite,
                          const PeerDevice* peer) {
  if (favorite) return favorite->alias;
  if (!peer) return "";
  if (peer->room_code) return *peer->room_code;
  return localized_peer_name(language, peer->device_id, peer->name);
}

}  // namespace

void publish_lan_peer_reachable(AppWindow& window, AppState& state, const std::string&) {
  window.set_lan_peer_reachable(
      std::any_of(state.lan_peers.begin(), state.lan_peers.end(),
                  [](const auto& entry) { return entry.second.ticket && !is_card(entry.second); }));
}

void publish_device_lists(AppWindow& window, AppState& state, const std::string& language) {
  window.set_discovering_devices(state.lan_refresh_running);
  bool open_code = std::any_of(state.lan_peers.begin(), state.lan_peers.end(), [&](const auto& e) {
    const PeerDevice& peer = e.second;
    return is_card(peer) && state.processes.contains(*peer.room_process_key) &&
           !session_ready(state, *peer.room_process_key);
  });
  window.set_open_code_session(open_code);
  int active = 0;
  for (const auto& [key, session] : state.sessions)
    if (key.size() > 5 && key.starts_with("host:") && !state.claimed_rooms.contains(key)) ++active;
  window.set_pairing_codes_active(active);
  window.set_pairing_code_limit(kPairingCodeLimit);

  std::vector<DeviceRow> pairing, nearby;
  for (auto& row : lan_device_rows(state, language))
    (row.pairing_code_room ? pairing : nearby).push_back(std::move(row));
  update_model(*state.models.other_devices, nearby);
  update_model(*state.models.devices_via_code, pairing);

  std::vector<DeviceRow> favorites = favorite_device_rows(state, language), online, offline;
  for (const auto& row : favorites) (row.online ? online : offline).push_back(row);
  update_model(*state.models.favorite_devices, favorites);
  update_model(*state.models.favorite_devices_online, online);
  update_model(*state.models.favorite_devices_offline, offline);
}

void publish_active_room_code(AppWindow& window, AppState& state, const std::string&) {
  const PeerDevice* card = newest_card(state);
  window.set_active_remote_name(qt(card && card->room_code ? *card->room_code : std::string()));
}

void publish_send_route(AppWindow& window, AppState& state, const std::string& language) {
  std::string send_text = window.get_send_text().toStdString();
  const FavoriteDevice* favorite = selected_favorite(state);
  const PeerDevice* peer = selected_peer(state);
  bool uploading = state.staging_upload_active;
  bool direct = has_content(state, send_text) && direct_route(state, favorite, peer) && !uploading;
  bool staging = staging_route(state, favorite, send_text) && !uploading;
  const PeerDevice* card = newest_card(state);

  window.set_selected_device_name(qt(selected_name(language, favorite, peer)));
  window.set_remote_session_ready(card && session_ready(state, *card->room_process_key));
  window.set_send_enabled(direct || staging);
  window.set_direct_send_enabled(direct);
  window.set_staging_choice_available(direct && staging);
  window.set_staging_usable(staging);
  window.set_staging_required(staging && !direct);
  window.set_staging_in_progress(uploading);
  window.set_staging_sent_percent(int(std::min<uint32_t>(state.staging_percent, INT32_MAX)));
  window.set_staging_work_status(qt(state.staging_work_status.in(language)));
  const auto& capabilities = state.staging_capabilities;
  std::array<std::string, 3> terms = {std::to_string(capabilities.ttl_hours),
                                      format_bytes(capabilities.max_file_bytes),
                                      format_bytes(capabilities.remaining_bytes)};
  window.set_staging_terms(
      qt(ui_format(language, "有效期 {0} 小时 · 单件不超过 {1} · 剩余空间 {2}", terms)));
  // The hint shows only where both routes are open and it was never dismissed.
  bool guide_visible = direct && staging && state.setting("stagingQuickGuideDismissed") != "true";
  window.set_staging_quick_guide_dismissed(!guide_visible);
}

}  // namespace ui
