#include "ui/composer/filter_schemes.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <stop_token>

#include "ui/composer/send_list.h"
#include "ui/localisation/localisation.h"
#include "ui/values/clock_ids.h"
#include "util/encoding.h"
#include "util/saturating.h"

namespace ui {

namespace {

constexpr std::string_view kBuiltInIds[] = {"source", "documents", "photos"};

bool is_built_in_editable(std::string_view id) {
  return std::find(std::begin(kBuiltInIds), std::end(kBuiltInIds), id) != std::end(kBuiltInIds);
}

std::string join_entries(const std::vector<std::string>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ", ";
    text += entries[i];
  }
  return text;
}

std::optional<FolderFilterRules> rules_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto rules = engine::folder_filter_from_json(value.dump());
  if (!rules) return std::nullopt;
  return *rules;
}

nlohmann::ordered_json rules_to_json(const FolderFilterRules& rules) {
  return nlohmann::ordered_json::parse(engine::folder_filter_to_json(rules));
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

// A value that cannot be written as JSON is stored as the empty form instead.
std::string dump_or(const nlohmann::ordered_json& value, const char* empty) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return empty;
  }
}

void write_profiles(AppState& state, const std::vector<SavedFolderFilterProfile>& profiles) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& profile : profiles) {
    nlohmann::ordered_json entry;
    entry["id"] = profile.id;
    entry["name"] = profile.name;
    entry["rules"] = rules_to_json(profile.rules);
    list.push_back(std::move(entry));
  }
  state.settings["folderFilterProfiles"] = dump_or(list, "[]");
}

void write_overrides(AppState& state, const std::map<std::string, FolderFilterRules>& overrides) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [id, rules] : overrides) object[id] = rules_to_json(rules);
  state.settings["folderFilterOverrides"] = dump_or(object, "{}");
}

std::optional<std::string> row_id_for_label(const std::vector<FilterProfileRow>& rows,
                                            std::string_view label) {
  for (const auto& [id, row_label] : rows)
    if (row_label == label) return id;
  return std::nullopt;
}

using util::saturating_add;

void preview_worker(std::vector<std::string> folders, FolderFilterRules filter, uint64_t request,
                    std::shared_ptr<std::atomic<uint64_t>> generation, EventQueueHandle events,
                    const std::stop_token& stop) {
  // Quick successive edits each ask again; only the newest request is still current after the
  // pause, so only it walks the folders.
  std::mutex mutex;
  std::condition_variable_any pause;
  std::unique_lock lock(mutex);
  pause.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
  if (stop.stop_requested() || generation->load() != request) return;
  uint64_t files = 0;
  uint64_t bytes = 0;
  for (const auto& folder : folders) {
    if (stop.stop_requested()) return;
    FolderStats all = scan_folder_stats_with_filter(folder, FolderFilterRules{}, stop);
    FolderStats kept = scan_folder_stats_with_filter(folder, filter, stop);
    files = saturating_add(files, all.files > kept.files ? all.files - kept.files : 0);
    bytes = saturating_add(bytes, all.bytes > kept.bytes ? all.bytes - kept.bytes : 0);
  }
  if (stop.stop_requested()) return;
  push_event(events, UiEvent::FilterPreviewReady{request, files, bytes});
}

}  // namespace

std::optional<BuiltInFilterProfile> built_in_filter_profile(std::string_view id) {
  if (id == "none") return BuiltInFilterProfile{"不过滤", {}};
  if (id == "documents") return BuiltInFilterProfile{"文档", {{}, {".tmp", ".bak"}, {"~$*"}}};
  if (id == "photos") return BuiltInFilterProfile{"照片", {{}, {}, {".DS_Store", "Thumbs.db"}}};
  if (id == "source") {
    return BuiltInFilterProfile{
        "源代码",
        {{"bin", "obj", "debug", "release", "node_modules", "target", ".git"},
         {".dll", ".exe", ".pdb"},
         {"*.log", "*.tmp"}}};
  }
  return std::nullopt;
}

std::map<std::string, FolderFilterRules> builtin_filter_overrides(const AppState& state) {
  std::map<std::string, FolderFilterRules> overrides;
  auto object = nlohmann::json::parse(state.setting("folderFilterOverrides"), nullptr, false);
  if (!object.is_object()) return overrides;
  for (const auto& [id, value] : object.items())
    if (auto rules = rules_from_json(value)) overrides[id] = std::move(*rules);
  return overrides;
}

std::vector<SavedFolderFilterProfile> saved_filter_profiles(const AppState& state) {
  std::vector<SavedFolderFilterProfile> profiles;
  auto list = nlohmann::json::parse(state.setting("folderFilterProfiles"), nullptr, false);
  if (!list.is_array()) return profiles;
  for (const auto& entry : list) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
        !entry.contains("name") || !entry["name"].is_string() || !entry.contains("rules"))
      continue;
    auto rules = rules_from_json(entry["rules"]);
    if (!rules) continue;
    profiles.push_back(
        {entry["id"].get<std::string>(), entry["name"].get<std::string>(), std::move(*rules)});
  }
  return profiles;
}

FolderFilterRules filter_profile_rules(const AppState& state, std::string_view id) {
  if (id == "none") return {};
  if (auto built_in = built_in_filter_profile(id)) {
    auto overrides = builtin_filter_overrides(state);
    auto found = overrides.find(std::string(id));
    return found != overrides.end() ? found->second : built_in->rules;
  }
  for (const auto& profile : saved_filter_profiles(state))
    if (profile.id == id) return profile.rules;
  return {};
}

FolderFilterRules active_folder_filter(const AppState& state) {
  return filter_profile_rules(state, state.setting("folderFilterSelected"));
}

std::string filter_profile_label(std::string_view language, std::string_view id,
                                 const std::vector<SavedFolderFilterProfile>& custom) {
  if (auto built_in = built_in_filter_profile(id)) return ui_text(language, built_in->label);
  for (const auto& profile : custom) {
    if (profile.id == id) {
      std::string name = profile.name;
      return format_translation(ui_text(language, "自定义：{0}"), std::span(&name, 1));
    }
  }
  return ui_text(language, "不过滤");
}

std::vector<FilterProfileRow> filter_editor_profile_rows(
    std::string_view language, const std::vector<SavedFolderFilterProfile>& custom) {
  std::vector<FilterProfileRow> rows;
  for (auto id : kBuiltInIds)
    rows.emplace_back(std::string(id), filter_profile_label(language, id, custom));
  for (const auto& profile : custom)
    rows.emplace_back(profile.id, filter_profile_label(language, profile.id, custom));
  return rows;
}

std::vector<FilterProfileRow> filter_profile_rows(
    std::string_view language, const std::vector<SavedFolderFilterProfile>& custom) {
  std::vector<FilterProfileRow> rows = {{"none", filter_profile_label(language, "none", custom)}};
  for (auto& row : filter_editor_profile_rows(language, custom)) rows.push_back(std::move(row));
  return rows;
}

bool editor_filter_profile_exists(const AppState& state, std::string_view id) {
  if (id == "none") return false;
  if (built_in_filter_profile(id)) return true;
  for (const auto& profile : saved_filter_profiles(state))
    if (profile.id == id) return true;
  return false;
}

void set_editor_filter_draft(AppState& state, FolderFilterRules rules) {
  FolderFilterDraft& draft = state.folder_filter_draft;
  draft.folders = join_entries(rules.folders);
  draft.extensions = join_entries(rules.extensions);
  draft.patterns = join_entries(rules.patterns);
  draft.rules = std::move(rules);
}

std::vector<std::string> parse_filter_field(std::string_view text) {
  std::vector<std::string> entries;
  std::set<QString> seen;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\n\r,;", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = util::trim(text.substr(start, end - start));
    if (!piece.empty() &&
        seen.insert(QString::fromUtf8(piece.data(), qsizetype(piece.size())).toLower()).second)
      entries.emplace_back(piece);
    start = end + 1;
  }
  return entries;
}

void select_send_filter_profile(AppState& state, std::string_view label) {
  auto id =
      row_id_for_label(filter_profile_rows(state.language(), saved_filter_profiles(state)), label);
  if (!id) return;
  state.settings["folderFilterSelected"] = *id;
  if (*id != "none") {
    state.settings["folderFilterEditorSelected"] = *id;
    set_editor_filter_draft(state, filter_profile_rules(state, *id));
  }
  state.persist_settings();
  schedule_folder_filter_preview(state);
}

void select_editor_filter_profile(AppState& state, std::string_view label) {
  auto id = row_id_for_label(
      filter_editor_profile_rows(state.language(), saved_filter_profiles(state)), label);
  if (!id) return;
  state.settings["folderFilterEditorSelected"] = *id;
  set_editor_filter_draft(state, filter_profile_rules(state, *id));
  state.persist_settings();
  if (state.setting("folderFilterSelected") == *id) schedule_folder_filter_preview(state);
}

void edit_active_filter_draft(AppState& state, std::string folders, std::string extensions,
                              std::string patterns) {
  FolderFilterDraft& draft = state.folder_filter_draft;
  draft.rules = FolderFilterRules{parse_filter_field(folders), parse_filter_field(extensions),
                                  parse_filter_field(patterns)};
  draft.folders = std::move(folders);
  draft.extensions = std::move(extensions);
  draft.patterns = std::move(patterns);
  const std::string editor = state.setting("folderFilterEditorSelected");
  if (editor.starts_with("custom:")) {
    auto profiles = saved_filter_profiles(state);
    auto found = std::find_if(profiles.begin(), profiles.end(),
                              [&](const auto& profile) { return profile.id == editor; });
    if (found != profiles.end()) {
      found->rules = draft.rules;
      write_profiles(state, profiles);
      state.persist_settings();
    }
  } else if (is_built_in_editable(editor)) {
    auto overrides = builtin_filter_overrides(state);
    overrides[editor] = draft.rules;
    write_overrides(state, overrides);
    state.persist_settings();
  }
  if (state.setting("folderFilterSelected") == editor) schedule_folder_filter_preview(state);
}

util::Result<void> save_filter_profile(AppState& state, std::string_view name) {
  std::string trimmed(util::trim(name));
  if (trimmed.empty()) return util::fail("方案名称不能为空。");
  auto profiles = saved_filter_profiles(state);
  for (const auto& profile : profiles)
    if (ascii_iequal(profile.name, trimmed)) return util::fail("已有同名方案，请换一个名称。");
  std::string id = "custom:" + new_id();
  state.settings["folderFilterEditorSelected"] = id;
  profiles.push_back({id, std::move(trimmed), state.folder_filter_draft.rules});
  write_profiles(state, profiles);
  state.persist_settings();
  return {};
}

util::Result<void> update_filter_profile(AppState& state) {
  const std::string editor = state.setting("folderFilterEditorSelected");
  auto profiles = saved_filter_profiles(state);
  auto found = std::find_if(profiles.begin(), profiles.end(),
                            [&](const auto& profile) { return profile.id == editor; });
  if (found == profiles.end()) return util::fail("内置方案不能直接覆盖，请另存为新方案。");
  found->rules = state.folder_filter_draft.rules;
  set_editor_filter_draft(state, found->rules);
  write_profiles(state, profiles);
  state.persist_settings();
  return {};
}

bool delete_selected_filter_profile(AppState& state) {
  const std::string editor = state.setting("folderFilterEditorSelected");
  auto profiles = saved_filter_profiles(state);
  if (std::erase_if(profiles, [&](const auto& profile) { return profile.id == editor; }) == 0)
    return false;
  write_profiles(state, profiles);
  if (state.setting("folderFilterSelected") == editor)
    state.settings["folderFilterSelected"] = "none";
  state.settings["folderFilterEditorSelected"] = "source";
  set_editor_filter_draft(state, filter_profile_rules(state, "source"));
  state.persist_settings();
  schedule_folder_filter_preview(state);
  return true;
}

bool restore_selected_builtin_filter_profile(AppState& state) {
  const std::string editor = state.setting("folderFilterEditorSelected");
  if (!is_built_in_editable(editor)) return false;
  auto overrides = builtin_filter_overrides(state);
  if (overrides.erase(editor) == 0) return false;
  write_overrides(state, overrides);
  set_editor_filter_draft(state, built_in_filter_profile(editor)->rules);
  state.persist_settings();
  if (state.setting("folderFilterSelected") == editor) schedule_folder_filter_preview(state);
  return true;
}

void schedule_folder_filter_preview(AppState& state) {
  uint64_t request = ++*state.folder_preview_counter;
  if (request == 0) request = *state.folder_preview_counter = 1;
  state.folder_preview_request = request;
  std::vector<std::string> folders;
  for (const auto& item : state.attachments)
    if (item.is_folder()) folders.push_back(item.path);
  if (folders.empty()) {
    state.folder_preview_result = FolderPreviewResult{request, 0, 0};
    return;
  }
  // Without a thread the previous result stays in place.
  state.workers->start("kavri-zori-folder-filter-preview",
                       [folders = std::move(folders), filter = active_folder_filter(state), request,
                        generation = state.folder_preview_counter,
                        events = state.events](std::stop_token stop) mutable {
                         preview_worker(std::move(folders), std::move(filter), request,
                                        std::move(generation), std::move(events), stop);
                       });
}

}  // namespace ui
