// Building the state at start-up: the settings file is read, completed and repaired, the editor's
// folder-filter scheme chosen, the device name and identity settled, and LAN discovery given its
// identity and switch.
#include <system_error>

#include "core/identity.h"
#include "service/route.h"
#include "ui/composer/filter_schemes.h"
#include "ui/devices/codes.h"
#include "ui/devices/favorites.h"
#include "ui/history/receive_journal.h"
#include "ui/localisation/localisation.h"
#include "ui/settings/relay_settings.h"
#include "ui/settings/settings_repair.h"
#include "ui/state/app_state.h"
#include "ui/windows/list_model.h"
#include "util/encoding.h"

namespace ui {

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The scheme the Settings page's editor opens with; true when the stored choice had to change.
bool choose_editor_scheme(AppState& state) {
  auto stored = state.settings.find("folderFilterEditorSelected");
  std::string choice = "source";
  if (stored != state.settings.end() && editor_filter_profile_exists(state, stored->second)) {
    choice = stored->second;
  } else if (editor_filter_profile_exists(state, state.setting("folderFilterSelected"))) {
    choice = state.setting("folderFilterSelected");
  }
  set_editor_filter_draft(state, filter_profile_rules(state, choice));
  if (stored != state.settings.end() && stored->second == choice) return false;
  state.settings["folderFilterEditorSelected"] = choice;
  return true;
}

// Blank names and the old default names become this computer's name; the product's own name only
// once, while the migration has not run. True when the migration ran now.
bool settle_device_name(SettingsMap& settings) {
  auto marker = settings.find("deviceNameDefaultMigration");
  bool migration_due = marker == settings.end() || marker->second != "1";
  auto name = settings.find("deviceName");
  if (name == settings.end()) {
    settings["deviceName"] = engine::default_device_name();
  } else if (util::trim(name->second).empty() ||
             equals_ignoring_ascii_case(name->second, "Kavri Device") ||
             equals_ignoring_ascii_case(name->second, "Kavri 设备") ||
             (migration_due && equals_ignoring_ascii_case(name->second, "RarorUvud"))) {
    name->second = engine::default_device_name();
  }
  if (migration_due) settings["deviceNameDefaultMigration"] = "1";
  return migration_due;
}

// A stored identity code that is no code is replaced (and its token with it); a missing secret
// key is made. True when the settings must be saved.
bool settle_identity(SettingsMap& settings) {
  bool save = false;
  if (!is_valid_identity_code(normalize_pairing_code(settings["remoteReceiveCode"]))) {
    settings["remoteReceiveCode"] = new_identity_code();
    settings["remoteReceiveToken"] = "";
    save = true;
  }
  std::string& secret = settings["remoteReceiveSecret"];
  if (secret.empty()) {
    secret = engine::generate_secret_key_hex();
    save = true;
  }
  return save;
}

}  // namespace

AppState AppState::create(std::filesystem::path data_dir, EventQueueHandle events,
                          StateClock clock) {
  AppState state;
  state.clock = std::move(clock);
  state.data_dir = std::move(data_dir);
  state.events = std::move(events);

  LoadedSettings loaded = load_settings(settings_file_path(state.data_dir));
  state.settings = std::move(loaded.settings);
  state.settings_may_save = loaded.may_save;
  // As read: the repairs below give an absent value its start value "false".
  state.transfer_logs_enabled->store(state.setting("transferLogsEnabled") == "true");

  // The start values and word repairs that need only the map (the relay list among them).
  SettingsRepair repair =
      repair_settings_at_start(state.settings, state.clock.month(), receive_home_folder());
  bool save = repair.save_due;

  state.server_backup_active = service::default_service_using_backup();
  state.server_unavailable = service::default_service_is_unavailable();
  Instant now = state.now();
  state.relay_usage_saved_at = now;
  state.favorite_status_due = now;
  state.staging_capabilities_due = now;
  state.relay_usage_month_bytes = repair.relay_usage_month_bytes;

  update_model(*state.models.custom_relays, relay_rows(state.setting("customRelays")));
  state.load_history();
  // Receives a former run was cut off in are in the history from now on.
  record_cut_short_receives(state);

  if (choose_editor_scheme(state)) save = true;
  if (repair.retired_announcement_keys) {
    std::error_code ignored;
    std::filesystem::remove(state.data_dir / "announcement-trusted-keys.txt", ignored);
  }
  if (settle_device_name(state.settings)) save = true;
  if (settle_identity(state.settings)) save = true;

  state.favorites = parse_favorite_devices(state.setting("favoriteDevices"));
  state.refresh_favorite_status();
  state.settings["language"] = normalized_language_preference(state.setting("language"));
  if (save) state.persist_settings();

  state.lan_discovery.update_identity(state.setting("deviceId"), state.setting("deviceName"));
  bool allowed = state.setting("allowLanDiscovery") == "true";
  if (state.lan_discovery.enabled->exchange(allowed) && !allowed) {
    LanDiscovery::announce_offline(*state.lan_discovery.record);
  }
  state.lan_discovery.start(state.events);
  state.lan_refresh_running = state.lan_discovery.refresh(state.events);
  return state;
}

}  // namespace ui
