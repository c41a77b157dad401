// What a finished or progressing transfer leaves in the history.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_events.h"
#include "ui/state/app_state.h"

namespace ui {

// The history record of a receive as it would end now, built from its session; none for a
// request that was never accepted, or one recorded already.
std::optional<TransferRecord> receive_record(AppState& state, const std::string& key, bool success,
                                             bool cancelled);
// The history records of a finished receive, built from its session.
void append_receive_history(AppState& state, const std::string& key, bool success, bool cancelled);
// Finishes the task rows of a group and records the group in the history.
void append_task_group_history(AppState& state, std::string_view group, bool sent, bool success,
                               bool cancelled, bool declined, bool peer_cancelled,
                               const Wording& message);
// One received item the engine saved, in the receive session and its task; `size` is what it
// holds at its destination, looked up there when not given.
void record_received(AppState& state, const std::string& key, const std::string& kind,
                     const std::string& manifest_path, const std::string& destination,
                     std::optional<uint64_t> size = std::nullopt);
// The same for the session already looked up (none when the key has none).
void record_received(AppState& state, TransferSession* session, const std::string& kind,
                     const std::string& manifest_path, const std::string& destination,
                     std::optional<uint64_t> size);
// The files of a saved run, each as `record_received` takes it, in order; `path` and
// `destination` are left holding the last file's.
void record_received_files(AppState& state, TransferSession* session,
                           const engine::events::FilesSaved& run, std::string& path,
                           std::string& destination);
// The status line names the item saved at the destination.
void show_received(AppState& state, std::string_view destination);

// A text item as the history sums it up: its first 180 characters, line feeds as blanks.
std::string text_item_summary(std::string_view text);

// The part of a manifest path after its last "/".
std::string wire_relative_filename(const std::string& manifest_path);
// "文本消息" for a text, "剪贴板图片" for an image, else the path's last component.
std::string attachment_history_name(const Attachment& item);
// The items of a send made from the send list; pasted images are copied into the data folder.
std::vector<HistoryItemRecord> send_history_item_details(const std::vector<Attachment>& items,
                                                         const std::filesystem::path& data_dir,
                                                         uint64_t time_ms);

}  // namespace ui
