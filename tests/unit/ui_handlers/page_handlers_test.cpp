// Page selection, and the server probe against two servers of the test's own on 127.0.0.1.
#include <httplib.h>

#include <thread>

#include "handlers_fixture.h"
#include "ui/service_calls/server_probe.h"

namespace handlers_test {
namespace {

// A server on 127.0.0.1 that answers GET /announcements with the status.
class StatusServer {
 public:
  explicit StatusServer(int status) {
    server_.Get("/announcements", [status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content("[]", "application/json");
    });
    // Binding happens before the thread starts, so the port is known and base() is valid once the
    // constructor returns. The loop below waits until the server really accepts requests.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StatusServer() {
    // Stopping makes the listen call return, so that the join can finish. The join is required:
    // destroying a thread that is still joinable ends the program.
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback port where nothing listens.
constexpr const char* kClosed = "http://127.0.0.1:9";

TEST(ServerProbe, AnswersOf200AreTimedAndAnythingElseIsUnreachable) {
  StatusServer ok(200), missing(404), failing(503);
  struct Case {
    const char* name;
    std::string primary, backup;
    bool primary_ok, backup_ok;
  };
  // Success and failure each appear on both sides, so a probe that swapped the two results or let
  // one server's failure spoil the other would be caught.
  const Case cases[] = {
      {"200 and 404", ok.base(), missing.base(), true, false},
      {"503 and 200", failing.base(), ok.base(), false, true},
      {"nothing listening", kClosed, kClosed, false, false},
  };
  for (const Case& c : cases) {
    auto started = std::chrono::steady_clock::now();
    ui::ServerProbeResult result = ui::probe_servers(c.primary, c.backup);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.primary >= 0, c.primary_ok) << c.name << " " << result.primary;
    EXPECT_EQ(result.backup >= 0, c.backup_ok) << c.name << " " << result.backup;
    for (int32_t value : {result.primary, result.backup}) {
      // -1 is the only negative value allowed; the checking state, -2, belongs to the window and
      // not to a probe result.
      EXPECT_TRUE(value == -1 || value >= 0) << c.name;
      // No single time can exceed that of the whole call. The cast cuts off fractions of a
      // millisecond, so one is added for a probe that rounds up.
      EXPECT_LE(value, std::chrono::duration_cast<std::chrono::milliseconds>(took).count() + 1)
          << c.name;
    }
  }
}

using PageHandlers = Handlers;

// The probe measures the built-in servers, which only the desktop tests map to servers of their
// own; here, in a namespace with loopback alone, neither can be reached, and nothing leaves the
// machine.
TEST_F(PageHandlers, SettingsShowsCheckingAtOnceAndThenBothServersUnreachable) {
  if (!process().isolated) GTEST_SKIP() << "the probe would leave this machine";
  // Leftovers of an earlier probe: seeing -2 afterwards shows that selecting the page replaced
  // them before any result came.
  window->set_primary_server_state(7);
  window->set_backup_server_state(7);
  window->set_settings_tap_count(3);
  raise("select_page", QStringLiteral("settings"));
  EXPECT_EQ(state().current_page, "settings");
  EXPECT_EQ(window->get_current_page(), QStringLiteral("settings"));
  EXPECT_EQ(window->get_primary_server_state(), -2);
  EXPECT_EQ(window->get_backup_server_state(), -2);
  EXPECT_EQ(window->get_settings_tap_count(), 3);
  // The results reach the window only through the dispatcher, so the condition has to poll on each
  // round. The limit covers two full timeouts, in case the servers are tried one after the other,
  // plus a margin.
  ASSERT_TRUE(wait_until(
      [&] {
        poll();
        return window->get_primary_server_state() != -2 && window->get_backup_server_state() != -2;
      },
      2 * ui::kServerProbeTimeout + 5s));
  EXPECT_EQ(window->get_primary_server_state(), -1);
  EXPECT_EQ(window->get_backup_server_state(), -1);
  EXPECT_EQ(window->get_settings_tap_count(), 3);
}

TEST_F(PageHandlers, OtherPagesResetTheTapCount) {
  for (const char* page : {"history", "receive", "help"}) {
    window->set_settings_tap_count(4);
    // A value from an earlier probe that must survive, since only the settings page sets the
    // states back to checking.
    window->set_primary_server_state(12);
    raise("select_page", QString::fromUtf8(page));
    EXPECT_EQ(state().current_page, page);
    EXPECT_EQ(window->get_settings_tap_count(), 0) << page;
    EXPECT_EQ(window->get_primary_server_state(), 12) << page;
  }
}

TEST_F(PageHandlers, SendAsksForCapabilitiesEvenBeforeTheirDueTime) {
  // An hour ahead, so a query that waited for its due time would not start during this test.
  state().staging_capabilities_due = state().now() + std::chrono::hours(1);
  raise("select_page", QStringLiteral("send"));
  EXPECT_TRUE(state().staging_capabilities_running);
  // Taken after the first query has started; if the second selection started another and set a new
  // due time, the comparison below would fail.
  auto due = state().staging_capabilities_due;
  // A query still running is not started twice.
  raise("select_page", QStringLiteral("send"));
  EXPECT_EQ(state().staging_capabilities_due, due);
}

}  // namespace
}  // namespace handlers_test
