// Quitting without dropping a transfer silently: the count of active tasks, the quit
// confirmation's handlers, and the orderly shutdown that runs inside the event loop.
#pragma once

#include <cstddef>

#include "ui/state/state_cell.h"

namespace ui {

// Distinct unfinished send groups + distinct unfinished receive groups + waiting pairing-code
// receives.
size_t active_application_task_count(const AppState& state);

void show_quit_confirmation_window(AppWindow& main_window, AppState& state);
void bind_quit_confirmation_callbacks(AppWindow& main_window, QuitConfirmationWindow& quit_window,
                                      const SharedState& state);
void cancel_quit_confirmation(const WeakWindow<AppWindow>& main_window,
                              const WeakWindow<QuitConfirmationWindow>& quit_window,
                              const SharedState& state);
void confirm_quit_from_dialog(const WeakWindow<AppWindow>& main_window,
                              const WeakWindow<QuitConfirmationWindow>& quit_window,
                              const SharedState& state);

// Busy children are told to cancel, the rest killed; nothing when a shutdown is under way.
void begin_application_shutdown(AppState& state);
// True once the event loop may end: every child ended or the 2 s deadline passed, the state is
// saved and the offline report is on its way.
bool advance_application_shutdown(AppState& state);

}  // namespace ui
