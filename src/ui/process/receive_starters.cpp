#include "ui/process/receive_starters.h"

namespace ui {

// The receive-service child comes with the transfer tracking, which reads its lines.
void start_lan_receive_service(AppState&, AppWindow*) {}

bool start_receive(AppState&, const std::string&) {
  return false;
}

}  // namespace ui
