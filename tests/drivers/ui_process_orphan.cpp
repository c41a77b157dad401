// Starts one child the way the desktop starts its engine children, prints the child's pid and
// waits to be killed: a test kills it and looks whether the child went with it.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ui/children/child_start.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ui::ChildStartInputs inputs;
  inputs.executable.path = argv[1];
  inputs.data_dir = "/";
  inputs.events = ui::make_event_queue();
  inputs.readers = std::make_shared<util::ThreadGroup>();
  auto started = ui::start_engine_child(inputs, "send:orphan",
                                        std::vector<std::string>(argv + 2, argv + argc));
  if (!started) return 1;
  std::printf("%d\n", int(started->process.child.pid()));
  std::fflush(stdout);
  for (;;) pause();
}
