// The figures of a transfer's lines after a stall: a receiver held still for 4 s in the middle of
// a transfer over a 100 Mbit/s path (the loopback of a network namespace of the test's own, shaped
// with a token bucket). The closing line's average is its bytes over its seconds, on both sides,
// and the progress lines tell the folder's bytes and the time left.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "engine_processes.h"
#include "output_lines.h"
#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::random_bytes;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::complete_lines;
using transfer_test::progress_value;
using transfer_test::pump_until;
using transfer_test::split_lines;
using transfer_test::tail;

struct DoneLine {
  double mib = 0;
  double seconds = 0;
  double average = 0;
};

std::optional<DoneLine> done_line(const std::string& out) {
  static const std::regex form(R"(^done: ([0-9.]+) MiB in ([0-9.]+)s \(avg ([0-9.]+) MiB/s\))");
  for (const auto& line : split_lines(out)) {
    std::smatch m;
    if (std::regex_search(line, m, form)) {
      return DoneLine{std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
    }
  }
  return std::nullopt;
}

bool any_line_matches(const std::string& out, const std::regex& form) {
  for (const auto& line : split_lines(out)) {
    if (std::regex_search(line, form)) return true;
  }
  return false;
}

TEST(TrueFigures, AverageAfterAStallIsTheBytesOverTheTimeAndProgressTellsTheTimeLeft) {
  if (auto why = netns::impossible({"tc"}); !why.empty()) GTEST_SKIP() << why;
  netns::Namespaces lab;
  const std::string ns = "kzfig" + netns::unique_tag();
  ASSERT_TRUE(lab.add(ns)) << lab.failure();
  ASSERT_TRUE(
      lab.run("tc -n " + ns + " qdisc add dev lo root tbf rate 100mbit burst 512kb latency 100ms"))
      << lab.failure();

  TempDir temp, home;
  const fs::path dir = temp.path();
  const fs::path out = dir / "out";
  fs::create_directories(out);
  write_file(dir / "album" / "big.bin", random_bytes(24u << 20, 5));
  write_file(dir / "album" / "small.bin", random_bytes(3u << 20, 6));

  auto receiver_spec = test_support::engine({"recv", "--out", out.string(), "--no-relay"});
  receiver_spec.env["HOME"] = home.path();
  receiver_spec.env["XDG_DATA_HOME"] = std::nullopt;
  auto receiver = transfer_test::start_receiver_process(netns::inside(ns, receiver_spec));
  Child& recv = *receiver.child;
  auto sender_spec =
      test_support::engine({"send", receiver.ticket, (dir / "album").string(), "--no-relay"});
  sender_spec.env["HOME"] = home.path();
  Child sender(netns::inside(ns, sender_spec));

  // Held still once a good part has arrived, and let go 4 s later.
  ASSERT_TRUE(pump_until(
      {&recv, &sender},
      [&] {
        for (const auto& line : complete_lines(sender.out()))
          if (line.rfind("item-progress-bytes: ", 0) == 0 && progress_value(line) >= (8u << 20))
            return true;
        return false;
      },
      120s))
      << tail(sender.out());
  ::kill(recv.pid(), SIGSTOP);
  std::this_thread::sleep_for(4s);
  ::kill(recv.pid(), SIGCONT);

  // Both read while they run, so that neither waits on a full pipe; the receiver's last lines are
  // read to its end.
  ASSERT_TRUE(pump_until(
      {&recv, &sender}, [&] { return sender.exited(); }, 120s))
      << tail(sender.out());
  const auto sent = sender.wait(1s);
  ASSERT_EQ(sent.exit_status, 0) << tail(sent.out);
  const auto received = recv.wait(60s);
  ASSERT_EQ(received.exit_status, 0) << tail(received.out);

  for (const auto& [side, text] :
       {std::pair{"sender", sent.out}, std::pair{"receiver", received.out}}) {
    SCOPED_TRACE(side);
    auto done = done_line(text);
    ASSERT_TRUE(done) << tail(text);
    EXPECT_NEAR(done->mib, 27.0, 0.01);
    EXPECT_GE(done->seconds, 4.0);
    const double true_average = done->mib / done->seconds;
    EXPECT_LE(std::abs(done->average - true_average), 0.1 * true_average)
        << "done: " << done->mib << " MiB in " << done->seconds << "s (avg " << done->average
        << " MiB/s)";
    // The folder's bytes beside the file's, and the time left once the rate is known.
    EXPECT_TRUE(any_line_matches(
        text, std::regex(R"(^  progress: [0-9.]+/24\.00 MiB \([0-9.]+%\) avg [0-9.]+ MiB/s; all )"
                         R"([0-9.]+/27\.00 MiB \([0-9.]+%\), ([0-9]+m)?[0-9]+s left$)")))
        << tail(text);
  }
}

}  // namespace
