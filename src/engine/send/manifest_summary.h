// The "sender-manifest-summary" line: a batch's totals and one entry per selected folder, as JSON
// for the desktop application.
#pragma once

#include <span>
#include <string>

#include "engine/stream/transfer_item.h"

namespace engine {

// "sender-manifest-summary", a TAB and compact JSON with keys in ascending order. Characters the
// log sanitiser would rewrite are written as \uXXXX escapes, so the line stays valid JSON.
std::string sender_manifest_summary_line(std::span<const PreparedItem> items);

// Prints the summary line through log_line.
void log_sender_manifest_summary(std::span<const PreparedItem> items);

}  // namespace engine
