#include "ui/composer/filter_schemes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ui {

namespace {

std::string join_entries(const std::vector<std::string>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ", ";
    text += entries[i];
  }
  return text;
}

// A saved scheme is an object with "id", "name" and "rules"; one without all three is not a
// scheme at all.
bool is_saved_scheme(const nlohmann::json& entry) {
  return entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
         entry.contains("name") && entry["name"].is_string() && entry.contains("rules") &&
         entry["rules"].is_object();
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

bool editor_filter_profile_exists(const AppState& state, std::string_view id) {
  if (id == "none") return false;
  if (built_in_filter_profile(id)) return true;
  auto saved = nlohmann::json::parse(state.setting("folderFilterProfiles"), nullptr, false);
  if (!saved.is_array()) return false;
  for (const auto& entry : saved) {
    if (is_saved_scheme(entry) && entry["id"].get<std::string>() == id) return true;
  }
  return false;
}

void set_editor_filter_draft(AppState& state, FolderFilterRules rules) {
  FolderFilterDraft& draft = state.folder_filter_draft;
  draft.folders = join_entries(rules.folders);
  draft.extensions = join_entries(rules.extensions);
  draft.patterns = join_entries(rules.patterns);
  draft.rules = std::move(rules);
}

}  // namespace ui
