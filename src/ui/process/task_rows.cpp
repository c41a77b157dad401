#include "ui/process/task_rows.h"

namespace ui {

std::string task_item_name(ContentKind, std::string_view path) {
  return std::string(path);
}

void set_transfer_activity_status(AppState&, std::string_view, const std::string&) {}

void toggle_task_expansion(std::unordered_set<std::string>&, const std::string&) {}

}  // namespace ui
