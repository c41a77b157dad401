// Folder-filter schemes: the four built-in schemes ("none", "documents", "photos", "source") and
// the custom ones saved under "folderFilterProfiles", and the draft shown in the Settings page's
// scheme editor.
#pragma once

#include <optional>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

struct BuiltInFilterProfile {
  std::string_view label;  // source text
  FolderFilterRules rules;
};

// The built-in scheme with that id; nothing for any other id.
std::optional<BuiltInFilterProfile> built_in_filter_profile(std::string_view id);

// Whether the editor can show the scheme: false for "none", true for the other built-in schemes,
// otherwise whether a saved scheme has that id.
bool editor_filter_profile_exists(const AppState& state, std::string_view id);

// The editor's rules and its three texts, each list joined with ", ".
void set_editor_filter_draft(AppState& state, FolderFilterRules rules);

}  // namespace ui
