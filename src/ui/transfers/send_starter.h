// Starting a send of the send list and the Send page's text to the selected device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/engine_events.h"
#include "ui/state/app_state.h"
#include "ui/values/attachment.h"

namespace ui {

// Each item's top-level name as the send carries it: its file name, made unique (ignoring letter
// case) by " (1)", " (2)"... before the extension.
std::vector<std::string> unique_top_level_names(const std::vector<Attachment>& items);

// True when the transfer was started; false after a refusal, with its reason in the notice. A
// folder whose count the send list cannot give (a filter is in force, its scan has not reported,
// or it changed since it was added) is counted by a worker: the send's card then says it is being
// prepared, the list is emptied, and the send goes on in finish_send_preparation.
bool start_send(AppState& state, const std::string& text);

// The worker's counts of a send being prepared: the send goes on as start_send would have, on
// the card made at the click. Refused, it gives the list (and the text, into an empty field of
// the main window, when there is one) back. Nothing happens when the card was cancelled meanwhile.
void finish_send_preparation(AppState& state, UiEvent::SendFoldersCounted counted,
                             AppWindow* main_window);

// The sender plan is written in the background; when that fails, its failure arrives as the
// child's failure event. For that event the notice tells it and the child is stopped, whose exit
// then ends the send. False for every other event.
bool handle_plan_write_failure(AppState& state, const std::string& key,
                               const engine::events::Event& event);

}  // namespace ui
