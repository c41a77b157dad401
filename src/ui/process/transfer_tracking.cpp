#include "ui/process/transfer_tracking.h"

namespace ui {

bool is_final_task_state(std::string_view state) {
  return state == "完成" || state == "失败" || state == "已取消" || state == "接收方拒绝";
}

}  // namespace ui
