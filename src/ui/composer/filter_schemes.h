// Folder-filter schemes: the four built-in schemes ("none", "documents", "photos", "source"), the
// custom ones saved under "folderFilterProfiles", the overrides of built-in rules, the two
// selections (sending and the Settings page's editor), the editor's draft and the background
// preview of what the sending scheme leaves out of the send list's folders.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/state/app_state.h"
#include "util/error.h"

namespace ui {

struct BuiltInFilterProfile {
  std::string_view label;  // source text
  FolderFilterRules rules;
};

struct SavedFolderFilterProfile {
  std::string id;
  std::string name;
  FolderFilterRules rules;
  bool operator==(const SavedFolderFilterProfile&) const = default;
};

// (scheme id, label) as the scheme lists show them.
using FilterProfileRow = std::pair<std::string, std::string>;

// The built-in scheme with that id and its default rules; nothing for any other id.
std::optional<BuiltInFilterProfile> built_in_filter_profile(std::string_view id);
// The user's versions of built-in schemes, from "folderFilterOverrides".
std::map<std::string, FolderFilterRules> builtin_filter_overrides(const AppState& state);
// The custom schemes in stored order, from "folderFilterProfiles"; entries without an id, a name
// and rules are left out.
std::vector<SavedFolderFilterProfile> saved_filter_profiles(const AppState& state);
// The rules in force for a scheme: an override or the defaults of a built-in scheme, a custom
// scheme's rules, else none.
FolderFilterRules filter_profile_rules(const AppState& state, std::string_view id);
// The rules of the scheme chosen for sending.
FolderFilterRules active_folder_filter(const AppState& state);

std::string filter_profile_label(std::string_view language, std::string_view id,
                                 const std::vector<SavedFolderFilterProfile>& custom);
std::vector<FilterProfileRow> filter_profile_rows(
    std::string_view language, const std::vector<SavedFolderFilterProfile>& custom);
std::vector<FilterProfileRow> filter_editor_profile_rows(
    std::string_view language, const std::vector<SavedFolderFilterProfile>& custom);

// Whether the editor can show the scheme: false for "none", true for the other built-in schemes,
// otherwise whether a custom scheme has that id.
bool editor_filter_profile_exists(const AppState& state, std::string_view id);
// The editor's rules and its three texts, each list joined with ", ".
void set_editor_filter_draft(AppState& state, FolderFilterRules rules);
// Entries split at line breaks, "," and ";", trimmed, empty ones and case-insensitive repeats
// dropped.
std::vector<std::string> parse_filter_field(std::string_view text);

// The operations behind the scheme callbacks; the selections take the label a list shows.
void select_send_filter_profile(AppState& state, std::string_view label);
void select_editor_filter_profile(AppState& state, std::string_view label);
void edit_active_filter_draft(AppState& state, std::string folders, std::string extensions,
                              std::string patterns);
util::Result<void> save_filter_profile(AppState& state, std::string_view name);
util::Result<void> update_filter_profile(AppState& state);
bool delete_selected_filter_profile(AppState& state);
bool restore_selected_builtin_filter_profile(AppState& state);

}  // namespace ui
