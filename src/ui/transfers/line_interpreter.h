// Reading the lines engine children print: requests, items, progress, results, failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// One output line of the child with the key (progress, requests, results, errors).
void parse_line(AppState& state, const std::string& key, const std::string& line,
                AppWindow* main_window);

// The status line shows the sender's stage (translated), and the key's group shows it too.
void set_sender_status(AppState& state, const std::string& key, std::string_view text);

// Advice for a well-known engine error text, untranslated; none for any other text.
std::optional<std::string> transfer_error_hint(std::string_view text);

// The size written as "(x MiB)" after the first occurrence of the marker, in bytes.
std::optional<uint64_t> parse_mib_after(std::string_view text, std::string_view marker);

// One field of a "saved item: " line with the engine's "%25" and "%uXXXX" escapes undone.
std::string decode_saved_item_log_field(std::string_view field);

}  // namespace ui
