// Reading what engine children report: requests, items, progress, results, failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine_events.h"
#include "ui/state/app_state.h"

namespace ui {

// One output line of the child with the key: its event, if it is an event line. The desktop's
// readers decode the lines themselves; this is for a line at hand.
void parse_line(AppState& state, const std::string& key, const std::string& line,
                AppWindow* main_window);
// One event of the child with the key (progress, requests, results, failures). A request's item
// names are taken from it rather than copied.
void interpret_event(AppState& state, const std::string& key, engine::events::Event& event,
                     AppWindow* main_window);
// An event line of the child with the key that could not be read: logged with the reason; one
// that told of an incoming request is still shown as a request nobody can read.
void interpret_unreadable_event(AppState& state, const std::string& key, std::string_view error,
                                bool request, AppWindow* main_window);

// The status line shows the sender's stage (translated), and the key's group shows it too.
void set_sender_status(AppState& state, const std::string& key, const char* text);

}  // namespace ui
