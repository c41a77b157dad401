#include "ui/process/completion.h"

namespace ui {

// Ending a session's tasks, history and notification comes with the transfer tracking; until
// then a finished session is only forgotten.
void finish_send_session(AppState& state, const std::string& key, bool) {
  state.sessions.erase(key);
}

void finish_receive_session(AppState& state, const std::string& key, bool) {
  state.sessions.erase(key);
}

void set_task_group_failure(AppState&, std::string_view, const std::string&) {}

void mark_receive_task_failed(AppState&, const std::string&, uint64_t, const std::string&) {}

}  // namespace ui
