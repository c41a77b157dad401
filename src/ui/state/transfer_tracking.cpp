/*
 * Tells from the stored status word whether a task has ended.
 */
#include "ui/state/transfer_tracking.h"

namespace ui {

bool is_terminal_status(std::string_view status) {
  return status == "完成" || status == "失败" || status == "已取消" || status == "接收方拒绝";
}

}  // namespace ui
