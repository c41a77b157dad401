// The UI thread's dispatcher, run by every 120 ms tick: the service route check, every event the
// workers and engine children reported since the last drain, then the periodic bookkeeping.
#pragma once

#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void poll_events(AppWindow& main_window, AppState& state);

// Every queued event, in push order: what a wake of the queue runs between ticks.
void dispatch_queued_events(AppWindow& main_window, AppState& state);

// One event of the queue.
void dispatch_event(AppWindow& main_window, AppState& state, UiEvent event);

// One event of an engine child, as its reader decoded it: the facts that concern the whole
// application (the service route, the identity code, a request's end) are handled here, every
// other goes to the child's progress reader.
void handle_engine_event(AppWindow& main_window, AppState& state, UiEvent::EngineEvent event);

// One line of an engine child that is no event line: the tagged status lines are acted on, the
// human lines logged.
void handle_text_line(AppWindow& main_window, AppState& state, const std::string& key,
                      std::string_view line);

// One line of an engine child as its reader would hand it on: decoded when it is an event line.
void handle_process_line(AppWindow& main_window, AppState& state, const std::string& key,
                         std::string_view line);

// The text lines of one read of a child's pipe, joined by line feeds, one after another.
void handle_process_lines(AppWindow& main_window, AppState& state, const std::string& key,
                          std::string_view lines);

// Each task list cut back to its newest 200 rows, oldest finished first: before every
// publication, so that a large transfer's thousands of rows between two ticks are not all built
// into cards.
void bound_task_lists(AppState& state);

// Task-list bounds, silent LAN devices, unconfirmed decisions, cancel deadlines, ended children,
// the toast and the archive, in that order.
void run_periodic_work(AppWindow& main_window, AppState& state);
// Whether work that runs on the clock is under way (cards, toasts, deadlines, children that end,
// restarts), so that the heartbeat keeps its quick pace.
bool periodic_work_pending(const AppState& state);

// The paired-device lookups, favourite checks, staging capabilities and staging sends.
void handle_paired_device_found(AppWindow& main_window, AppState& state,
                                UiEvent::PairedDeviceFound event);
void handle_favorite_status(AppState& state, UiEvent::FavoriteStatus event);
void handle_staging_capabilities(AppState& state, UiEvent::StagingCapabilitiesChecked event);
void handle_staging_progress(AppState& state, const UiEvent::StagingUploadProgress& event);
void handle_staging_result(AppState& state, UiEvent::StagingSendResult event);

// The user's message for a staging error text (its engine phrases already worded), in the
// window's source words: it is kept so and shown in the window's language where it shows.
Wording staging_failure_message(const Wording& worded);

}  // namespace ui
