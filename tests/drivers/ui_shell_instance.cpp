// Takes the desktop's single-instance role in the data folder given on the command line, as a
// desktop start does. Prints "forwarded" when another instance holds it; otherwise prints
// "started", waits for one activation (at most the given milliseconds) and prints "activated".
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ui/app/single_instance.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <wait milliseconds>\n", argv[0]);
    return 2;
  }
  auto queue = ui::make_event_queue();
  auto started = ui::single_instance::try_start(argv[1], queue, {});
  if (!started) {
    std::printf("ERROR: %s\n", started.error().chain().c_str());
    return 1;
  }
  if (std::holds_alternative<ui::single_instance::Forwarded>(*started)) {
    std::printf("forwarded\n");
    return 0;
  }
  std::printf("started\n");
  std::fflush(stdout);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stol(argv[2]));
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& event : ui::drain_events(*queue)) {
      if (std::holds_alternative<ui::UiEvent::Activate>(event.value)) {
        std::printf("activated\n");
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("not activated\n");
  return 3;
}
