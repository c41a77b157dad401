// Starting a send of the send list and the Send page's text to the selected device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/composer/attachment.h"
#include "ui/state/app_state.h"

namespace ui {

// Each item's top-level name as the send carries it: its file name, made unique (ignoring letter
// case) by " (1)", " (2)"... before the extension.
std::vector<std::string> unique_top_level_names(const std::vector<Attachment>& items);

// True when the transfer was started; false after a refusal, with its reason in the notice.
bool start_send(AppState& state, const std::string& text);

// The sender plan is written in the background; when that fails, its line arrives as the child's
// error line. For that line the notice tells it and the child is stopped, whose exit then ends
// the send. False for every other line.
bool handle_plan_write_failure(AppState& state, const std::string& key, std::string_view line);

}  // namespace ui
