// Small operations over task rows shared by the windows and the transfer tracking.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "ui/state/app_state.h"

namespace ui {

// The name a task shows for an item: "文本消息", "剪贴板图片", or the path's last component.
std::string task_item_name(ContentKind kind, std::string_view path);
// Every session of the group gets the text as its activity text.
void set_transfer_activity_status(AppState& state, std::string_view group, const std::string& text);
// At most one expanded card per direction: the key collapses, or becomes the only one expanded.
void toggle_task_expansion(std::unordered_set<std::string>& expanded, const std::string& group);

}  // namespace ui
