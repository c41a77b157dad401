// What the announcement poller remembers between runs: the ids it passed on and the feed's last
// server time, in "announcement-state.json" of the application data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/error.h"

namespace update {

inline constexpr const char* kAnnouncementStateFile = "announcement-state.json";
inline constexpr size_t kMaxSeenIds = 5000;

struct AnnouncementPollerState {
  uint32_t version = 1;
  std::optional<std::string> since;
  std::vector<std::string> seen_ids;  // oldest first

  bool operator==(const AnnouncementPollerState&) const = default;
};

// The stored state, repaired; the empty state when the file is missing, unreadable or invalid
// (the last two are logged). Never fails.
AnnouncementPollerState load_announcement_state(const std::filesystem::path& path);
// Replaces the file whole through a flushed temporary file and a rename.
util::Result<void> save_announcement_state(const std::filesystem::path& path,
                                           const AnnouncementPollerState& state);
// Deletes the two obsolete state files of the folder; failures other than "not found" are logged.
void remove_legacy_announcement_state_files(const std::filesystem::path& directory);

// The pretty form written to the file.
util::Result<std::string> serialize_announcement_state(const AnnouncementPollerState& state);

}  // namespace update
