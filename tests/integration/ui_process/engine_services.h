// What the desktop tests with real engine children share: a fake rendezvous every child reaches,
// the environment the children inherit, and a way to compare received trees.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/logs/lifecycle_log.h"

namespace ui_process_test {

struct EngineServices {
  test_support::TempDir dir;
  std::unique_ptr<fakes::FakeRendezvous> rendezvous;
  std::filesystem::path lifecycle_log = std::filesystem::path(dir.path()) / "lifecycle.log";

  // Set before any child or reader thread exists: a send child never gets a rendezvous URL on its
  // command line, so it takes the service from the environment as the desktop's would.
  void start() {
    rendezvous = std::make_unique<fakes::FakeRendezvous>();
    rendezvous->set_machine_check(false);
    rendezvous->set_ticket_filter(test_support::loopback_only);
    setenv("KAVRI_RENDEZVOUS_URL", rendezvous->url().c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data-home").c_str(), 1);
    setenv("KAVRI_PORT_MAPPING", "off", 1);
    ui::UI_LIFECYCLE_LOG.set(lifecycle_log);
  }
};

// The services for a whole test program, started before its first test.
struct EngineServicesEnvironment : testing::Environment, EngineServices {
  void SetUp() override { start(); }
};

// Every regular file below the root by its relative path, with its contents.
inline std::map<std::string, std::string> tree_of(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), root).string()] =
          test_support::read_file(entry.path());
  return files;
}

}  // namespace ui_process_test
