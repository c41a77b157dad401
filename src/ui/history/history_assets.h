// Copies of sent clipboard images kept in "history-assets" so that the history can show them, and
// their removal once no record names them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/values/transfer_record.h"

namespace ui {

struct AppState;

inline constexpr const char* kHistoryAssetsFolder = "history-assets";

// Copies the image (its in-memory bytes when registered, else the file) into "history-assets";
// the new path, or "" on failure.
std::string persist_history_image(const std::filesystem::path& data_dir, const std::string& source,
                                  uint64_t time_ms);

// Deletes the files in "history-assets" that the removed records named and no kept record names.
void release_history_assets(const AppState& state, const std::vector<TransferRecord>& removed);

}  // namespace ui
