#include "ui/state/app_state.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ui/shell/clock_ids.h"
#include "ui/shell/drag_drop_log.h"
#include "ui/shell/localisation.h"
#include "ui/shell/settings_repair.h"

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

// The history file's record format comes with the history itself; until then records live in
// memory only and nothing reads or writes "history.tsv".
void AppState::persist_history() {}

void AppState::append_record(TransferRecord record) {
  record.id = fmt::format("record-{}-{}", now_ms(), record_counter++);
  history.push_back(std::move(record));
  if (history.size() > kHistoryLimit)
    history.erase(history.begin(), history.begin() + (history.size() - kHistoryLimit));
  persist_history();
}

void AppState::persist_favorites() {
  auto list = nlohmann::ordered_json::array();
  for (const auto& [endpoint, favorite] : favorites)
    list.push_back({{"code", favorite.code},
                    {"alias", favorite.alias},
                    {"endpoint_id", favorite.endpoint_id}});
  settings["favoriteDevices"] = list.dump();
  persist_settings();
}

// Favourite devices are not loaded yet, so there is never one to check; the due time still moves
// as the check's own interval says.
void AppState::refresh_favorite_status() {
  if (favorite_status_running || now() < favorite_status_due) return;
  favorite_status_due = now() + std::chrono::seconds(30);
}

void AppState::append_log(std::string line) {
  if (!transfer_logs_enabled->load()) return;
  if (log_lines.size() >= kLogLineLimit) log_lines.pop_front();
  log_lines.push_back(std::move(line));
}

void AppState::append_drag_drop_log(std::string_view message) {
  if (!transfer_logs_enabled->load()) return;
  std::string line = drag_drop_log_line(message);
  append_log(line);
  append_drag_drop_log_file(data_dir, line);
}

// File-type icons come with the send list's rows.
QImage AppState::shell_file_icon(const std::string&) {
  return {};
}

std::string AppState::text(std::string_view source) const {
  return ui_text(language(), source);
}

std::string AppState::format(std::string_view source, std::vector<std::string> values) const {
  return ui_format(language(), source, values);
}

void show_toast(AppState& state, std::string text) {
  state.toast = std::move(text);
  state.toast_until = state.now() + std::chrono::seconds(4);
}

}  // namespace ui
