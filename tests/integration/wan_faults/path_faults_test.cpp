// A transfer between two network namespaces joined by the WAN benchmark's delay line, whose
// control file breaks the path partway: a path MTU black hole (large packets dropped, small ones
// pass) and a cut of a few seconds. The file must arrive whole, and both sides must say when data
// stopped and when it moved again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/ticket.h"
#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;

// The receiver's ticket with only its address behind the delay line.
std::string lab_ticket(const std::string& ticket, const std::string& address) {
  auto addr = engine::decode_ticket(ticket);
  if (!addr) return "";
  p2p::EndpointAddr kept{addr->id, {}};
  for (const auto& a : addr->addrs)
    if (a.ip_addr() && a.ip_addr()->address().to_string() == address) kept.addrs.insert(a);
  return engine::encode_ticket(kept);
}

uint64_t size_or_zero(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

class PathFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    skipped = netns::impossible({"ip"});
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    const std::string tag = netns::unique_tag();
    a = "kzwfa" + tag;
    b = "kzwfb" + tag;
    ASSERT_TRUE(spaces.add(a) && spaces.add(b)) << spaces.failure();
    control = fs::path(work.path()) / "control";
    std::ofstream(control).flush();
  }

  // The delay line with `spec` (one way: delay ms, loss %, Mbit/s, queue ms), its devices
  // addressed, then a receiver behind it and a sender of `bytes` random bytes dialling it.
  void start(const std::string& spec, size_t bytes) {
    test_support::ProcessSpec line;
    line.program = KAVRI_TEST_BINARY_DIR "/kavri-delayline";
    line.args = {"-c", control.string(), a, b, spec};
    line.timeout = 5min;
    delay_line = std::make_unique<Child>(line);
    ASSERT_TRUE(delay_line->wait_for_output("ready", 10s)) << delay_line->err();
    ASSERT_TRUE(spaces.run("ip -n " + a + " addr add 10.62.0.1 peer 10.62.0.2 dev dla") &&
                spaces.run("ip -n " + b + " addr add 10.62.0.2 peer 10.62.0.1 dev dlb"))
        << spaces.failure();

    fs::create_directories(received);
    test_support::write_file(fs::path(source.path()) / "payload",
                             test_support::random_bytes(bytes, 89));
    auto recv = test_support::engine({"recv", "--out", received.string(), "--no-relay"});
    recv.env["HOME"] = receiver_home.path();
    recv.env["XDG_DATA_HOME"] = std::nullopt;
    recv.timeout = 5min;
    receiver = std::make_unique<Child>(netns::inside(b, recv));
    ASSERT_TRUE(receiver->wait_for_output("(Ctrl-C to quit)", 60s))
        << receiver->out() << receiver->err();
    const std::string& out = receiver->out();
    const size_t at = out.starts_with("kn1.") ? 0 : out.find("\nkn1.") + 1;
    const std::string ticket = lab_ticket(out.substr(at, out.find('\n', at) - at), "10.62.0.2");
    ASSERT_FALSE(ticket.empty()) << out;

    auto send = test_support::engine(
        {"send", ticket, (fs::path(source.path()) / "payload").string(), "--no-relay"});
    send.env["HOME"] = sender_home.path();
    send.timeout = 5min;
    sender = std::make_unique<Child>(netns::inside(a, send));
  }

  // Reads both sides until `done` holds; false after `limit`.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      sender->pump(10ms);
      receiver->pump(10ms);
    }
    return true;
  }

  uint64_t arrived() const { return size_or_zero(received / "payload.part"); }

  void fault(const std::string& text) {
    test_support::write_file(control.string() + ".new", text + "\n");
    fs::rename(control.string() + ".new", control);
  }

  // Both sides end, the sender with success, and the file is whole.
  void expect_intact(std::chrono::seconds limit) {
    auto sent = sender->wait(limit);
    EXPECT_FALSE(sent.timed_out) << sent.out.substr(sent.out.size() > 4000 ? sent.out.size() - 4000
                                                                           : 0);
    EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
    auto got = receiver->wait(30s);
    EXPECT_EQ(got.exit_status, 0) << got.out << got.err;
    EXPECT_EQ(test_support::read_file(received / "payload"),
              test_support::read_file(fs::path(source.path()) / "payload"));
  }

  std::string skipped;
  netns::Namespaces spaces;
  std::string a, b;
  test_support::TempDir work, source, sender_home, receiver_home;
  fs::path control, received = fs::path(work.path()) / "in";
  std::unique_ptr<Child> delay_line, receiver, sender;
};

TEST_F(PathFaults, ABlackHoleFallsBackToSmallDatagramsAndTheFileArrives) {
  // 20 Mbit/s: some 13 s for the file, so the 10 s health line comes while it moves.
  start("10,0,20,50", 32u << 20);
  ASSERT_TRUE(pump_until([&] { return arrived() >= (2u << 20); }, 60s)) << sender->out();
  fault("drop_above 1280");
  expect_intact(60s);
  EXPECT_NE(sender->out().find("black_holes=1"), std::string::npos) << sender->out();
  EXPECT_NE(sender->out().find("lost_packets="), std::string::npos);
}

TEST_F(PathFaults, AfterACutDataMovesAtOnceAndBothSidesSaySo) {
  const std::string kWaitingLine = "no data acknowledged for 5 s; waiting for the path";
  const std::string kBackLine = "the path is back: data acknowledged again after";
  start("10,0,40,50", 16u << 20);
  ASSERT_TRUE(pump_until([&] { return arrived() >= (2u << 20); }, 60s)) << sender->out();
  fault("cut 1");
  ASSERT_TRUE(pump_until(
      [&] {
        return sender->out().find(kWaitingLine) != std::string::npos &&
               receiver->out().find(kWaitingLine) != std::string::npos;
      },
      15s))
      << "sender:\n"
      << sender->out() << "\nreceiver:\n"
      << receiver->out();
  std::this_thread::sleep_for(1s);  // a cut of some 7 s in all, well past ngtcp2's early probes
  const uint64_t before = arrived();
  fault("");
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      pump_until([&] { return arrived() > before || fs::exists(received / "payload"); }, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - back, 3s);
  expect_intact(60s);
  EXPECT_NE(sender->out().find(kBackLine), std::string::npos) << sender->out();
  EXPECT_NE(receiver->out().find(kBackLine), std::string::npos) << receiver->out();
}

}  // namespace
