#include "dispatch_fixture.h"

#include <QQuickWindow>
#include "support/offscreen_qt.h"

namespace dispatch_test {
namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_dispatch", [] {
      // A fixed server would have no route state; the route manager reads this file when it is
      // first used and never probes, since this process is not the probe owner.
      unsetenv("KAVRI_RENDEZVOUS_URL");
      setenv("KAVRI_SERVICE_ROUTE_FILE", process().route_file.c_str(), 1);
      service::write_shared_state(process().route_file, false, false);
      ui::UI_LIFECYCLE_LOG.set(process().lifecycle_log);
    }));

}  // namespace

Process& process() {
  static Process instance;
  return instance;
}

std::vector<std::string> lines_of(const fs::path& file) {
  return test_support::read_lines(file);
}

}  // namespace dispatch_test
