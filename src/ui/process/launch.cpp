#include "ui/process/launch.h"

namespace ui {

void stop_process(AppState& state, std::string_view key) {
  auto it = state.processes.find(std::string(key));
  if (it == state.processes.end()) return;
  it->second.child.kill();
}

bool launch_core(AppState&, const std::string&, std::vector<std::string>, const std::string&) {
  return false;
}

}  // namespace ui
