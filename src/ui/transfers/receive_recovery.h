// The receive service's comeback after an end nobody asked for: it is started again after a
// bounded, growing wait, and the Receive page says meanwhile that it is down and why.
#pragma once

#include <optional>
#include <string>

#include "ui/state/app_state.h"

namespace ui {

// The service ended. Unless the desktop stopped it (a planned restart, the user's stop, the
// shutdown), its next start is scheduled and logged with how it ended.
void receive_service_exited(AppState& state, Wording engine_error, std::optional<int> wait_status);

// Starts the service once its scheduled start is due; a start that fails is scheduled again.
void restart_receive_service_when_due(AppState& state, AppWindow* main_window);

// What the Receive page says while the service is down awaiting its next start, in the language;
// empty otherwise.
std::string receive_service_down_note(const AppState& state, std::string_view language);

}  // namespace ui
