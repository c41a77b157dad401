/*
 * Gives the state its settings lookup, the gated logs, the icon cache, translated text and the
 * toast. Both log methods check the shared transfer-log flag first, and the drag-and-drop log
 * feeds its line through the in-app one.
 */
#include "ui/state/app_state.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ui/localisation/localisation.h"
#include "ui/logs/drag_drop_log.h"
#include "ui/settings/settings_repair.h"
#include "ui/values/clock_ids.h"
#include "ui/values/path_keys.h"
#include "ui/windows/file_type_icons.h"

namespace ui {

StateClock::StateClock() : wall_ms(&now_millis), month(&local_month_text) {}

std::string AppState::setting(std::string_view key) const {
  auto it = settings.find(std::string(key));
  return it == settings.end() ? std::string() : it->second;
}

void AppState::persist_settings() {
  if (!settings_may_save) return;
  save_settings(data_dir, settings);
}

void AppState::append_log(std::string line) {
  if (!transfer_logs_enabled->load()) return;
  // Dropping the oldest line before the push keeps the limit exact: at 2000 lines one leaves, one
  // enters, and 2000 remain.
  if (log_lines.size() >= kLogLineLimit) log_lines.pop_front();
  log_lines.push_back(std::move(line));
}

void AppState::append_drag_drop_log(std::string_view message) {
  // append_log checks the flag itself, but the file write below does not, so without this test a
  // line would reach the disk while logs are off.
  if (!transfer_logs_enabled->load()) return;
  std::string line = drag_drop_log_line(message);
  append_log(line);
  append_drag_drop_log_file(data_dir, line);
}

std::optional<QImage> AppState::shell_file_icon(const std::string& path, bool is_directory) const {
  if (path.empty()) return std::nullopt;
  // The directory flag is part of the key, so one path asked for as a file and as a folder gets
  // two entries.
  std::string key =
      fmt::format("{}|directory={}", normalized_path_key(path), is_directory ? "true" : "false");
  auto [entry, added] = file_icon_cache.try_emplace(key);
  // A miss is remembered too, so a path without a themed icon is looked up once.
  if (added) entry->second = theme_file_type_icon(path, is_directory);
  return entry->second;
}

std::string AppState::text(std::string_view source) const {
  return ui_text(language(), source);
}

std::string AppState::format(std::string_view source, std::vector<std::string> values) const {
  return ui_format(language(), source, values);
}

void show_toast(AppState& state, Wording text) {
  state.toast = std::move(text);
  // A new toast restarts the four seconds; under a ClockHeld they count from the held moment.
  state.toast_until = state.now() + std::chrono::seconds(4);
}

}  // namespace ui
