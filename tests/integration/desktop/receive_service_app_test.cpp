// The receive service of a running desktop killed from outside, again and again: the desktop
// starts it again after each end, logs each start and end with how it ended, says on the Receive
// page that it is down and why, and once it is back a sender on the LAN reaches it. The desktop
// and the sender share one network namespace with only loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "discovery_listener.h"
#include "lan_desktop_test.h"
#include "support/files_and_tickets.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr int kReceiveEntryY = 65 + 40 + 18;

class ReceiveServiceComeback : public LanDesktopTest {
 protected:
  void SetUp() override {
    const bool ready = prepare("kzback");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_TRUE(ready);
  }

  // Every pid the receive service was started with, from the lifecycle log, oldest first.
  std::vector<int> service_pids() {
    static const std::regex line(
        R"(^child process assigned to kill-on-close job; key=lan-recv; pid=(\d+)$)");
    std::vector<int> pids;
    for (const auto& entry : home.lifecycle()) {
      std::smatch found;
      if (std::regex_match(entry, found, line)) pids.push_back(std::stoi(found[1].str()));
    }
    return pids;
  }

  size_t logged(const std::string& text) {
    size_t count = 0;
    for (const auto& entry : home.lifecycle()) count += entry == text ? 1 : 0;
    return count;
  }

  // Kills the service that runs now and waits until the desktop has started the next one.
  void kill_and_see_it_back(size_t ends) {
    std::vector<int> before = service_pids();
    ASSERT_EQ(before.size(), ends) << logs_text();
    ASSERT_EQ(::kill(before.back(), SIGKILL), 0);
    const std::string exit =
        "child process exited; key=lan-recv; pid=" + std::to_string(before.back()) +
        "; signal 9 (SIGKILL)";
    ASSERT_TRUE(wait_until([&] { return logged(exit) == 1; })) << logs_text();
    const std::string scheduled =
        "receive service ended unexpectedly (signal 9 (SIGKILL)); "
        "starting it again in " +
        std::to_string(1000 << (ends - 1)) + " ms; ends in a row=" + std::to_string(ends);
    // The desktop writes the end and its plan one after the other; a look between the two
    // writes finds the end alone.
    EXPECT_TRUE(wait_until([&] { return logged(scheduled) == 1; }, std::chrono::seconds(5)))
        << logs_text();
    if (ends == 3) {
      // Three ends in a row: the page gives the count and the last reason while it waits 4 s.
      const std::string note =
          "LAN receiving on this device stopped unexpectedly 3 times in a "
          "row, last: ended by signal SIGKILL. Trying again in ";
      EXPECT_TRUE(wait_until(
          [&] {
            for (const auto& node : screen_reader->showing())
              if (node.name.starts_with(note)) return true;
            return false;
          },
          std::chrono::seconds(4)))
          << screen_reader->dump();
      picture("receive_service_down_en");
    }
    ASSERT_TRUE(
        wait_until([&] { return service_pids().size() == ends + 1; }, std::chrono::seconds(30)))
        << logs_text();
    EXPECT_EQ(logged("starting receive service again; ends in a row=" + std::to_string(ends)), 1u)
        << logs_text();
  }
};

TEST_F(ReceiveServiceComeback, AKilledServiceComesBackEveryTimeAndASenderReachesItAgain) {
  start("en", "Desk K");
  ASSERT_FALSE(announced_ticket(ns, "Desk K").empty()) << logs_text();
  click(86, kReceiveEntryY);
  EXPECT_EQ(here("xdotool mousemove 1220 400"), "");
  ASSERT_TRUE(screen_reader->wait_for("LAN receiving is running on this device"))
      << screen_reader->dump();

  for (size_t ends = 1; ends <= 3; ++ends) {
    SCOPED_TRACE(ends);
    ASSERT_NO_FATAL_FAILURE(kill_and_see_it_back(ends));
  }

  // Back: it announces itself with its ticket again, the page says it runs, and a file sent to
  // that ticket arrives.
  DiscoveryListener listener(ns);
  ASSERT_TRUE(listener.ready());
  std::optional<ui::PeerDevice> again;
  ASSERT_TRUE(wait_until(
      [&] {
        again = listener.announcement("Desk K", std::chrono::milliseconds(500));
        return again && again->ticket;
      },
      std::chrono::seconds(30)))
      << logs_text();
  EXPECT_TRUE(screen_reader->wait_for("LAN receiving is running on this device"))
      << screen_reader->dump();
  expect_sent_file_arrives(*again->ticket, "after-restart.bin", 30000, 4);
}

}  // namespace
