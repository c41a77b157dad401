// The send list: adding paths without repeats, display names and comparison keys, the two send
// limits, the walks that measure files and folder trees, and the background folder counts.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ui/composer/filter_schemes.h"
#include "ui/state/app_state.h"
#include "ui/values/path_keys.h"
#include "util/thread_group.h"

namespace ui {

inline constexpr uint64_t kSendItemLimit = 100000;
inline constexpr uint64_t kSendByteLimit = 21474836480ull;

// Adds the path unless it cannot be read or is already listed; a folder takes the next scan id,
// schedules the filter preview and yields its scan request.
std::optional<FolderScanRequest> add_attachment(AppState& state, const std::string& path,
                                                ContentKind kind, bool in_memory,
                                                std::optional<QImage> icon);
// Takes one item (by its place in the list) or every item out and schedules the filter preview;
// no file is touched.
bool remove_attachment(AppState& state, size_t index);
void clear_attachments(AppState& state);

// One scan thread of `workers` per request; a thread that cannot start leaves its folder
// uncounted.
void spawn_folder_scans(util::ThreadGroup& workers, const EventQueueHandle& events,
                        std::vector<FolderScanRequest> scans);
// Stores a scan's counts in the item that waits for them (none when it was removed) and checks
// the limits again.
void apply_folder_scan(AppState& state, uint64_t scan_id, const FolderStats& stats);
// Shows the notice of the first limit the de-duplicated list exceeds; removes nothing.
void check_attachment_limits(AppState& state);

// A copy without repeated paths and without items inside another listed folder, in list order.
std::vector<Attachment> deduplicate_attachments(const std::vector<Attachment>& items);
// "文本消息" for a text, "剪贴板图片" for a pasted image, else the path's last component.
std::string attachment_name(const Attachment& item);
// The bytes an item sends: its in-memory bytes, else what its path holds.
uint64_t attachment_size(const Attachment& item);

// Registered in-memory bytes, a regular file's length or a folder tree's total; links below the
// top are never followed; 0 when unreadable.
uint64_t path_size(const std::string& path);
uint64_t path_item_count(const std::string& path);
uint64_t path_file_count(const std::string& path);
uint64_t path_folder_count(const std::string& path);
// The folder (counted itself), its subfolders, files and bytes that the filter keeps; zeros when
// the path is no folder or the filter leaves the folder itself out. A walk asked to stop returns
// at the next entry with what it has counted so far, which the caller then drops.
FolderStats scan_folder_stats_with_filter(const std::string& path, const FolderFilterRules& filter,
                                          const std::stop_token& stop = {});

}  // namespace ui
