#include "ui/process/send_starter.h"

namespace ui {

bool start_send(AppState&, const std::string&) {
  return false;
}

}  // namespace ui
