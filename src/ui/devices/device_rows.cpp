#include "ui/devices/device_rows.h"

#include <fmt/format.h>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

#include "core/ticket.h"
#include "ui/discovery/discovery_datagrams.h"
#include "ui/localisation/localisation.h"
#include "util/utf8.h"

namespace ui {
namespace {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string default_peer_name(const PeerDevice& peer) {
  return "设备 " + utf8::encode(utf8::decode_lossy(peer.device_id).substr(0, 6));
}

bool room_ready(const AppState& state, const PeerDevice& peer) {
  if (!peer.room_process_key) return false;
  auto session = state.sessions.find(*peer.room_process_key);
  return session != state.sessions.end() && session->second.ready;
}

// The room's host child still runs and no receiver has confirmed it yet.
bool room_waiting(const AppState& state, const PeerDevice& peer) {
  return peer.room_process_key && state.processes.contains(*peer.room_process_key) &&
         !room_ready(state, peer);
}

std::string remaining_time(const AppState& state, const std::string& language,
                           const PeerDevice& peer) {
  if (peer.room_process_key)
    if (auto expiry = state.room_expiry.find(*peer.room_process_key);
        expiry != state.room_expiry.end()) {
      auto left = std::max(Instant::duration::zero(), expiry->second - state.now());
      auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
      std::array<std::string, 1> values = {fmt::format("{:02}:{:02}", seconds / 60, seconds % 60)};
      return format_translation(ui_text(language, "剩余有效时间 {0}"), values);
    }
  return ui_text(language, "创建中");
}

DeviceRow lan_row(const AppState& state, const std::string& language, const PeerDevice& peer) {
  DeviceRow row;
  row.key = qt(peer.device_id);
  row.icon_key = qt(peer.device_type);
  row.pairing_code_room = peer.room_process_key.has_value();
  row.waiting = room_waiting(state, peer);
  row.selected = peer.device_id == state.selected_device;
  if (peer.ticket) {
    row.nickname = qt(localized_peer_name(language, peer.device_id, peer.name));
    row.detail = qt(peer.address);
    row.online = row.reachable = true;
    return row;
  }
  row.nickname = qt(peer.room_code ? *peer.room_code : peer_card_name(language, peer));
  row.detail = qt(peer.room_code ? std::string() : peer_card_model(peer));
  row.status_text = qt(remaining_time(state, language, peer));
  row.online = row.reachable = room_ready(state, peer);
  return row;
}

DeviceRow favorite_row(const AppState& state, const std::string& language,
                       const FavoriteDevice& favorite) {
  DeviceRow row;
  row.key = qt("favorite:" + favorite.endpoint_id);
  row.icon_key = "other";
  row.nickname = qt(favorite.alias);
  row.status_text = qt(ui_text(language, favorite.needs_repair ? "远端身份已变化，请重新配对"
                                         : favorite.ticket ? "在线"
                                                           : "离线"));
  row.favorite = row.is_remote = true;
  row.needs_repair = favorite.needs_repair;
  row.online = favorite.ticket.has_value();
  row.reachable = !favorite.needs_repair && (row.online || state.staging_capabilities.enabled);
  row.selected = row.key == qt(state.selected_device);
  return row;
}

}  // namespace

std::string peer_card_name(std::string_view language, const PeerDevice& peer) {
  if (peer.name == default_peer_name(peer) && !peer.model.empty()) return peer.model;
  return localized_peer_name(language, peer.device_id, peer.name);
}

std::string peer_card_model(const PeerDevice& peer) {
  if (peer.model.empty() || peer.name == peer.model || peer.name == default_peer_name(peer))
    return "";
  return peer.model;
}

std::vector<DeviceRow> favorite_device_rows(const AppState& state, std::string_view language) {
  struct Entry {
    const FavoriteDevice* device;
    std::string key;
  };
  std::vector<Entry> entries;
  entries.reserve(state.favorites.size());
  for (const auto& [id, favorite] : state.favorites)
    entries.push_back({&favorite, QString::fromStdString(favorite.alias).toLower().toStdString()});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    bool a_online = a.device->ticket.has_value(), b_online = b.device->ticket.has_value();
    if (a_online != b_online) return a_online;
    return a.key < b.key;
  });
  std::string lang(language);
  std::vector<DeviceRow> rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) rows.push_back(favorite_row(state, lang, *entry.device));
  return rows;
}

std::vector<DeviceRow> lan_device_rows(const AppState& state, std::string_view language) {
  std::set<std::string> naming;
  for (const auto& [code, candidate] : state.paired_candidates)
    naming.insert(candidate.endpoint_id);
  std::string lang(language);
  std::vector<DeviceRow> rows;
  rows.reserve(state.lan_peers.size());
  for (const auto& [key, peer] : state.lan_peers) {
    // Reading the ticket's endpoint decodes the whole ticket: only when a paired code names one.
    if (peer.ticket && !naming.empty())
      if (auto endpoint = engine::ticket_endpoint_id(*peer.ticket);
          endpoint && naming.contains(*endpoint))
        continue;
    rows.push_back(lan_row(state, lang, peer));
  }
  std::stable_partition(rows.begin(), rows.end(), [](const DeviceRow& row) { return row.online; });
  return rows;
}

}  // namespace ui
