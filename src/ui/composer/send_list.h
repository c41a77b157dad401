// The send list: adding paths without repeats, and the background work its folders ask for.
#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "ui/state/app_state.h"

namespace ui {

// The path made canonical (as passed when that fails), as text with "/" written "\".
std::string normalized_path_key(const std::string& path);

// Adds the path unless it is missing or already listed; a folder takes the next scan id and
// yields its scan request.
std::optional<FolderScanRequest> add_attachment(AppState& state, const std::string& path,
                                                ContentKind kind, bool temporary,
                                                std::optional<QImage> preview);

void spawn_folder_scans(const EventQueueHandle& events, std::vector<FolderScanRequest> scans);
void check_attachment_limits(AppState& state);

}  // namespace ui
