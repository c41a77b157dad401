// The start values and repairs of the settings map at start-up that need nothing but the map: a
// missing key gets its start value, a word the program does not know and a number the engine would
// refuse are replaced, retired keys go.
// The values that other parts make (device name, identity code, secret key, the folder-filter
// scheme for the editor) are left to them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ui/settings/settings_file.h"

namespace ui {

struct SettingsRepair {
  bool save_due = false;                   // a repair that must reach the file at once
  bool retired_announcement_keys = false;  // "announcement-trusted-keys.txt" is to be deleted
  uint64_t relay_usage_month_bytes = 0;
};

// `current_month` is the local month as "%Y-%m"; `home` is the folder whose "Downloads" holds the
// default receive folder.
SettingsRepair repair_settings_at_start(SettingsMap& settings, std::string_view current_month,
                                        const std::filesystem::path& home);

// The local month as "%Y-%m".
std::string local_month_text();
// USERPROFILE, else HOME, else the temporary folder.
std::filesystem::path receive_home_folder();

}  // namespace ui
