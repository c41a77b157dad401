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

// A copy without repeated paths and without items inside another listed folder, in list order.
std::vector<Attachment> deduplicate_attachments(const std::vector<Attachment>& items);
// "文本消息" for a text, "剪贴板图片" for a pasted image, else the path's last component.
std::string attachment_name(const Attachment& item);
// A regular file's length or a folder tree's total, links not followed; 0 when unreadable.
uint64_t path_size(const std::string& path);
// The bytes an item sends: its in-memory bytes, else what its path holds.
uint64_t attachment_size(const Attachment& item);
// The folder filter a send applies: the rules of the scheme chosen for sending.
FolderFilterRules active_folder_filter(const AppState& state);
// The folder (counted itself), its subfolders, files and bytes that the filter keeps; zeros when
// the path is no folder or the filter leaves the folder itself out.
FolderStats scan_folder_stats_with_filter(const std::string& path, const FolderFilterRules& filter);

}  // namespace ui
