// Which lines of an engine child are its events: decoded by the child's reader thread, so that
// the UI thread takes facts and never reads their text.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "ui/events/ui_event.h"

namespace ui {

// The event of one complete line of the child with the key, when the line is an event line (an
// unreadable one too): the child's own facts, and on the receive service also the facts of its
// requests, each line of which comes as "KAVRI_DESKTOP_REQUEST", TAB, the request's id, TAB and
// the line. None for any other line.
// The fields of a newer engine that the fact holds are noted in the event, those in `noted` only
// once: each goes into it as it is noted.
std::optional<UiEvent::EngineEvent> engine_event_of_line(const std::string& key,
                                                         std::string_view line,
                                                         std::set<std::string>* noted = nullptr);

}  // namespace ui
