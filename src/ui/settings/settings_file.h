// The settings file "kavri-zori-ui.properties" of the data folder: every desktop preference as a
// text value under a text key, one escaped "key=value" line each, in ascending key order. It holds
// the endpoint secret and the identity edit token, so only its owner may read it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace ui {

// Iterates in ascending byte-wise key order, the order of the file.
using SettingsMap = std::map<std::string, std::string>;

inline constexpr std::string_view kSettingsFileName = "kavri-zori-ui.properties";

std::filesystem::path settings_file_path(const std::filesystem::path& data_dir);

// "\" "\\", LF "\n", CR "\r" and "=" "\=", in that order; nothing else changes.
std::string escape_property(std::string_view text);
// "\n" "\r" "\t" and "\uXXXX" escapes; any other escaped character stands for itself.
std::string unescape_property(std::string_view text);

SettingsMap parse_settings_text(std::string_view text);
// The comment line, then one line per entry.
std::string format_settings_text(const SettingsMap& settings);

struct LoadedSettings {
  SettingsMap settings;
  // False when a file that could not be read is still in place: saving would destroy the secret,
  // the token and the favourites it may hold, so nothing is saved over it in this run.
  bool may_save = true;
};

// A missing file gives an empty map. A file that cannot be read or is not UTF-8 is first moved
// aside to "kavri-zori-ui.properties.unreadable-<time stamp>" (noted in the lifecycle log) and then
// also gives an empty map.
LoadedSettings load_settings(const std::filesystem::path& path);

// Replaces the file in the data folder (created when missing) with the whole map, readable and
// writable by its owner only. False when it could not be written; the old file then stays.
bool save_settings(const std::filesystem::path& data_dir, const SettingsMap& settings);

}  // namespace ui
