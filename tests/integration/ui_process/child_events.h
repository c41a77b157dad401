// Collects what the reader threads of started children push, per process key.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_event_text.h"
#include "ui/events/event_queue.h"

namespace ui_process_test {

class ChildEvents {
 public:
  ui::EventQueueHandle queue = ui::make_event_queue();
  std::map<std::string, std::vector<std::string>> lines;
  std::set<std::string> closed;
  // The counts of sends whose folders a worker counted.
  std::vector<ui::UiEvent::SendFoldersCounted> counted;

  void drain() {
    for (auto& e : ui::drain_events(*queue)) {
      if (auto* l = std::get_if<ui::UiEvent::ProcessLine>(&e.value)) {
        ui::for_each_process_line(
            l->line, [&](std::string_view line) { lines[l->process_key].emplace_back(line); });
      } else if (auto* event = std::get_if<ui::UiEvent::EngineEvent>(&e.value)) {
        lines[event->process_key].push_back(test_support::engine_event_text(*event));
      } else if (auto* c = std::get_if<ui::UiEvent::ProcessOutputClosed>(&e.value)) {
        closed.insert(c->process_key);
      } else if (auto* f = std::get_if<ui::UiEvent::SendFoldersCounted>(&e.value)) {
        counted.push_back(std::move(*f));
      }
    }
  }

  // Drains (and runs `between`) until `done` holds; false on time-out.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                  const std::function<void()>& between = {}) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      drain();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (between) between();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const std::string* find_line(const std::string& key, const std::string& start) const {
    auto it = lines.find(key);
    if (it == lines.end()) return nullptr;
    for (const auto& l : it->second) {
      if (l.rfind(start, 0) == 0) return &l;
    }
    return nullptr;
  }

  std::string all(const std::string& key) const {
    std::string text;
    if (auto it = lines.find(key); it != lines.end()) {
      for (const auto& l : it->second) text += l + "\n";
    }
    return text;
  }
};

}  // namespace ui_process_test
