// An engine child's event as its reader handed it on, written back as the line it came as: for
// tests that look for a child's lines by their start.
#pragma once

#include <string>

#include "core/engine_events.h"
#include "ui/events/ui_event.h"

namespace test_support {

inline std::string engine_event_text(const ui::UiEvent::EngineEvent& event) {
  std::string text =
      event.request_id.empty() ? "" : "KAVRI_DESKTOP_REQUEST\t" + event.request_id + "\t";
  if (const auto* fact = std::get_if<engine::events::Event>(&event.fact))
    return text + engine::events::event_line(*fact);
  return text +
         "unreadable engine event: " + std::get<ui::UiEvent::UnreadableFact>(event.fact).error;
}

}  // namespace test_support
