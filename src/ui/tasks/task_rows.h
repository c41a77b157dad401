// The cards of the transfer-tasks window, built afresh from one task list on every publication,
// and the small operations over task rows shared by the windows and the transfer tracking.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ui/state/app_state.h"
#include "ui/values/row_records.h"

namespace ui {

// One card per task group, newest group first, and the current-item line of each expanded card.
struct TaskRows {
  std::vector<TransferRow> cards;
  // Per card, in its order: the start of its group's newest task.
  std::vector<uint64_t> card_times;
  std::vector<TransferItemRow> items;
};

// The cards of one direction's task list, worded in the language of the setting "language";
// changes nothing but the file-icon cache.
TaskRows task_rows(const std::vector<TransferTask>& tasks,
                   const std::map<std::string, TransferSession>& sessions,
                   const std::unordered_set<std::string>& expanded, bool send, AppState& state);
// "success", "failed", "transferring" or "waiting" for a status text.
std::string transfer_state_icon(TaskStatus status);

// The title of an accepted request's task before its items arrive: "来自：{}" with the peer's name,
// kept in this source form and translated where it is shown.
std::string from_peer_title(const std::string& peer);
bool is_from_peer_title(std::string_view title);

// Whether the name is an endpoint id (64 hexadecimal digits), which the engine gives for a
// sender that sent no name.
bool is_endpoint_id(std::string_view name);
// The name to show for a peer: a favourite's name for an endpoint id it knows, "未知设备" for an
// unknown endpoint id (in its source form), any other name as it is.
std::string peer_name_for_id(const AppState& state, std::string_view name);

// The name a task shows for an item: "文本消息", "剪贴板图片", or the path's last component.
std::string task_item_name(ContentKind kind, std::string_view path);
// Every session of the group gets the text as its activity text.
void set_transfer_activity_status(AppState& state, std::string_view group, const Wording& text);
// At most one expanded card per direction: the key collapses, or becomes the only one expanded.
void toggle_task_expansion(std::unordered_set<std::string>& expanded, const std::string& group);

}  // namespace ui
