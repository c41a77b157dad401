// Takes the desktop's single-instance role in the data folder given on the command line, as a
// desktop start does. Prints "forwarded" when another instance holds it; otherwise prints
// "started", waits for one activation (at most the given milliseconds) and prints "activated".
// With two more numbers it quits as the desktop does instead: after the first it closes its
// activations and prints "quitting", after the second it lets go of the role and ends.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ui/app/single_instance.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s <data folder> <wait milliseconds> [<quit after> <linger>]\n",
                 argv[0]);
    return 2;
  }
  auto queue = ui::make_event_queue();
  auto gate = std::make_shared<ui::ActivationGate>();
  auto started = ui::single_instance::try_start(argv[1], queue, gate, {});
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
  auto activated = [&] {
    for (const auto& event : ui::drain_events(*queue))
      if (std::holds_alternative<ui::UiEvent::Activate>(event.value)) return true;
    return false;
  };
  if (argc == 5) {
    std::optional<ui::single_instance::SingleInstance> instance(
        std::get<ui::single_instance::SingleInstance>(std::move(*started)));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argv[3])));
    gate->close();
    std::printf("quitting\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argv[4])));
    if (activated()) std::printf("activated\n");
    instance.reset();
    return 0;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stol(argv[2]));
  while (std::chrono::steady_clock::now() < deadline) {
    if (activated()) {
      std::printf("activated\n");
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("not activated\n");
  return 3;
}
