#include "ui/history/recorders.h"

namespace ui {

void append_receive_history(AppState&, const std::string&, bool, bool) {}

void append_task_group_history(AppState&, std::string_view, bool, bool, bool, bool, bool,
                               const std::string&) {}

}  // namespace ui
