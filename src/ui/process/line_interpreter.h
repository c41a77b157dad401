// Reading the lines engine children print: requests, items, progress, results, failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// One output line of the child with the key (progress, requests, results, errors).
void parse_line(AppState& state, const std::string& key, const std::string& line,
                AppWindow* main_window);

}  // namespace ui
