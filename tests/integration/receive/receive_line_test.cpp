// The sequential `recv --loop` while senders wait in line: a transfer whose path goes silent for
// a while keeps its connection although another sender waits (network namespaces this test makes:
// sender 10.49.0.1/24 --veth-- receiver 10.49.0.200/24), and a line that is full turns the next
// sender away as busy, with the time to try again, which a real sender takes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/p2p_stream.h"
#include "core/stream_io.h"
#include "core/ticket.h"
#include "engine/close_reasons.h"
#include "engine/receive/receiver.h"
#include "p2p/endpoint.h"
#include "support/engine_hosts.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;

bool pump_until(const std::vector<Child*>& children, const std::function<bool()>& done,
                std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    for (Child* c : children) c->pump(20ms);
  }
  return true;
}

// The ticket line a receiver printed, as printed.
std::string ticket_of(const std::string& out) {
  const size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// An engine on 127.0.0.1 under `home`.
test_support::ProcessSpec on_loopback(std::vector<std::string> args, const TempDir& home) {
  auto spec = test_support::engine(std::move(args));
  spec.env["HOME"] = home.path();
  return spec;
}

// The loopback part of the ticket of a receiver that is ready; empty when it is not.
std::string ready_loopback_ticket(Child& recv) {
  if (!recv.wait_for_output("(Ctrl-C to quit)", 60s)) return "";
  return test_support::loopback_only(ticket_of(recv.out()));
}

bool has(const std::string& text, const std::string& needle) {
  return text.find(needle) != std::string::npos;
}

// A transfer whose path drops every packet for 5 s (as a Wi-Fi roam, a short suspend or a NAT
// that rebinds does) while a second sender waits in line goes on once the path is back; the
// second sender is served after it.
TEST(ReceiveLine, TransferWhosePathIsSilentForFiveSecondsKeepsItsConnection) {
  if (auto why = netns::impossible({"tc", "iptables"}); !why.empty()) GTEST_SKIP() << why;
  test_support::EngineHosts lab("rl", "10.49.0.1/24", "10.49.0.200/24");
  // About 6 MB/s, so that the file below is still moving when the path is cut.
  ASSERT_TRUE(
      lab.configure_sender("tc qdisc add dev {if} root tbf rate 50mbit burst 64kb "
                           "latency 200ms"))
      << lab.failure();
  TempDir in, from;
  const std::string large(32u << 20, 'x');
  test_support::write_file(from / "large.bin", large);
  test_support::write_file(from / "small.txt", "waited in line\n");
  Child recv(lab.on_receiver({"recv", "--loop", "--no-relay", "--out", in.path()}));
  ASSERT_TRUE(recv.wait_for_output("(Ctrl-C to quit)", 60s)) << recv.out();
  const std::string ticket = ticket_of(recv.out());
  ASSERT_FALSE(ticket.empty()) << recv.out();

  Child first(
      lab.on_sender({"send", ticket, from / "large.bin", "--no-relay", "--bind-port", "47101"}));
  ASSERT_TRUE(pump_until(
      {&recv, &first}, [&] { return has(first.out(), "item-progress-bytes: "); }, 60s))
      << first.out();
  // Only the first sender's path goes silent, both ways, on the receiver's side; the second
  // sender comes while it is.
  const std::string drop_in = "iptables -I INPUT -p udp --sport 47101 -j DROP";
  const std::string drop_out = "iptables -I OUTPUT -p udp --dport 47101 -j DROP";
  ASSERT_TRUE(lab.configure_receiver(drop_in) && lab.configure_receiver(drop_out)) << lab.failure();
  const auto cut_until = std::chrono::steady_clock::now() + 5s;
  Child second(
      lab.on_sender({"send", ticket, from / "small.txt", "--no-relay", "--bind-port", "47102"}));
  ASSERT_TRUE(pump_until(
      {&recv, &first, &second}, [&] { return has(second.out(), "waiting for receiver approval"); },
      60s))
      << second.out();
  while (std::chrono::steady_clock::now() < cut_until) {
    for (Child* c : {&recv, &first, &second}) c->pump(20ms);
  }
  EXPECT_FALSE(has(first.out(), "item-progress-bytes: 33554432/"))
      << "the transfer ended before its path was cut";
  ASSERT_TRUE(lab.configure_receiver("iptables -D INPUT -p udp --sport 47101 -j DROP") &&
              lab.configure_receiver("iptables -D OUTPUT -p udp --dport 47101 -j DROP"))
      << lab.failure();

  auto first_done = first.wait(120s);
  auto second_done = second.wait(120s);
  EXPECT_EQ(first_done.exit_status, 0) << first_done.out;
  EXPECT_EQ(second_done.exit_status, 0) << second_done.out;
  ASSERT_TRUE(pump_until(
      {&recv}, [&] { return has(recv.out(), "transfer #2 result: hash OK"); }, 30s))
      << recv.out();
  EXPECT_TRUE(has(recv.out(), "transfer #1 result: hash OK")) << recv.out();
  EXPECT_FALSE(has(recv.out(), "has not answered for")) << recv.out();
  EXPECT_EQ(test_support::read_file(in / "large.bin"), large);
  EXPECT_EQ(test_support::read_file(in / "small.txt"), "waited in line\n");
}

// A sender that goes silent while its request waits for the receiver's approval (here stopped, as
// a short suspend stops it) is let go after a few seconds; when it runs again it reads the
// receiver's close and says why, in words of its own, not as an ordinary end.
TEST(ReceiveLine, SenderLetGoForItsSilenceBeforeApprovalIsToldWhy) {
  TempDir home, in, from;
  test_support::write_file(from / "asked.txt", "never approved\n");
  Child recv(on_loopback({"recv", "--manual-accept", "--no-relay", "--out", in.path()}, home));
  const std::string ticket = ready_loopback_ticket(recv);
  ASSERT_FALSE(ticket.empty()) << recv.out();
  Child sender(on_loopback({"send", ticket, from / "asked.txt", "--no-relay"}, home));
  ASSERT_TRUE(pump_until(
      {&recv, &sender}, [&] { return has(sender.out(), "waiting for receiver approval"); }, 60s))
      << sender.out();
  kill(sender.pid(), SIGSTOP);
  const bool let_go = pump_until(
      {&recv},
      [&] { return has(recv.out(), "stopped answering before its transfer was approved"); }, 20s);
  kill(sender.pid(), SIGCONT);
  EXPECT_TRUE(let_go) << recv.out();
  auto sent = sender.wait(30s);
  EXPECT_EQ(sent.exit_status, 1) << sent.out;
  EXPECT_TRUE(has(sent.out,
                  "ERROR: receiver disconnected while waiting for approval: receiver heard "
                  "nothing from this sender for several seconds and let the connection go "
                  "(receiver-sender-silent)"))
      << sent.out;
  EXPECT_FALSE(has(sent.out, "session-end")) << sent.out;
}

// One connection is received on and 64 wait behind it: the next one is told at once that the
// receiver is busy and when to try again, and the receiver says so. A real sender so refused
// tries again within its tries and gets through once the line has room.
TEST(ReceiveLine, SenderBeyondAFullLineIsToldTheReceiverIsBusy) {
  TempDir home, in, from;
  test_support::write_file(from / "late.txt", "came after a full line\n");
  Child recv(on_loopback({"recv", "--loop", "--no-relay", "--out", in.path()}, home));
  const std::string ticket = ready_loopback_ticket(recv);
  ASSERT_FALSE(ticket.empty()) << recv.out();
  auto receiver = engine::decode_ticket(ticket);
  ASSERT_TRUE(receiver) << recv.out();

  // Connections that open no stream: the first is received on (it waits for its request), the
  // others wait behind it, each answering the receiver's pings.
  auto dialler = p2p_test::loopback_endpoint({});
  std::vector<p2p::Connection> held;
  for (int n = 0; n < 65; ++n) {
    auto connection = rt::block_on(dialler->connect(*receiver, "kavri-zori/0"));
    ASSERT_TRUE(connection) << n << ": " << connection.error().chain();
    held.push_back(*connection);
  }
  // The receiver's close, whether it came before the dialler saw the handshake finish or after.
  auto refused = rt::block_on(dialler->connect(*receiver, "kavri-zori/0"));
  const std::string close =
      refused ? rt::block_on(refused->closed()).to_string() : refused.error().chain();
  EXPECT_TRUE(has(close, "receiver-busy retry-after=3")) << close;
  ASSERT_TRUE(pump_until(
      {&recv}, [&] { return has(recv.out(), "receiver busy: "); }, 10s))
      << recv.out();
  EXPECT_TRUE(has(recv.out(), "receiver busy: 64 connections wait in line; told sender " +
                                  dialler->id().to_hex() + " to try again in 3s"))
      << recv.out();
  for (const auto& c : held) EXPECT_FALSE(c.close_reason()) << c.close_reason()->to_string();

  Child late(on_loopback({"send", ticket, from / "late.txt", "--no-relay"}, home));
  ASSERT_TRUE(pump_until(
      {&recv, &late},
      [&] {
        return has(late.out(),
                   "dial #1: receiver busy (every receive slot is taken); "
                   "trying again in 3s");
      },
      30s))
      << late.out();
  for (auto& c : held) c.close(0, "done");
  auto sent = late.wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out;
  EXPECT_EQ(test_support::read_file(in / "late.txt"), "came after a full line\n");
  rt::block_on(dialler->close());
}

// Ten senders on 127.0.0.1, each under its own key, sending again as soon as a send ends; four
// of them are killed in their first send, each at another stage (connected, waiting for approval
// in line, sending, waiting for the verdict), and come back at once, as a crashed sender started
// again does. Every send that was not killed succeeds, and no dead connection holds the line until
// its idle time-out.
TEST(ReceiveLine, EverySendThatWasNotKilledSucceedsWhileOthersAreKilledAndComeBack) {
  TempDir home, in, from;
  test_support::write_file(from / "payload.bin", test_support::random_bytes(200000, 90));
  Child recv(on_loopback({"recv", "--loop", "--no-relay", "--out", in.path()}, home));
  const std::string ticket = ready_loopback_ticket(recv);
  ASSERT_FALSE(ticket.empty()) << recv.out();

  constexpr int kSenders = 10;
  constexpr int kSendsEach = 2;
  struct Sender {
    std::string key;
    std::unique_ptr<Child> child;
    // Killed once its first send has printed this.
    std::optional<std::string> kill_at;
    bool killed = false;
    int done = 0;  // sends not killed that have ended
  };
  std::vector<Sender> senders(kSenders);
  auto start = [&](Sender& s) {
    auto send = on_loopback({"send", ticket, from / "payload.bin", "--no-relay"}, home);
    send.env["KAVRI_ENDPOINT_SECRET"] = s.key;
    s.child = std::make_unique<Child>(send);
    s.killed = false;
  };
  const std::string stages[] = {"] connected", "waiting for receiver approval",
                                "item-progress-bytes: ", "waiting for receiver to verify files"};
  for (int n = 0; n < kSenders; ++n) {
    senders[n].key = std::string(63, 'a') + char('0' + n);
    if (n % 3 == 0) senders[n].kill_at = stages[n / 3];
    start(senders[n]);
  }
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::string> failures;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  for (;;) {
    bool all_done = true;
    for (auto& s : senders) {
      if (s.done >= kSendsEach) continue;
      all_done = false;
      s.child->pump(5ms);
      if (!s.child->exited()) {
        if (s.kill_at && has(s.child->out(), *s.kill_at)) {
          kill(s.child->pid(), SIGKILL);
          s.kill_at.reset();
          s.killed = true;
        }
        continue;
      }
      auto ended = s.child->wait(1s);
      if (!s.killed) {
        ++s.done;
        if (ended.exit_status != 0) failures.push_back(ended.out);
      }
      if (s.done < kSendsEach) start(s);
    }
    recv.pump(1ms);
    if (all_done || std::chrono::steady_clock::now() >= deadline) break;
  }
  for (const auto& s : senders) EXPECT_EQ(s.done, kSendsEach) << "a send did not end in time";
  // Well within the 30 s idle time-out of a dead connection.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed sends, the first:\n"
                                << (failures.empty() ? "" : failures.front());
}

// A receiver that turns a sender away as busy once its request has arrived (as a full receiver
// may, after the sender has settled on the connection): the sender tries again, and its second
// request carries the file's digest, which the first try had already taken from the hashing.
TEST(ReceiveLine, SenderTurnedAwayAfterItsRequestTriesAgainWithItsDigest) {
  TempDir home, in, from;
  test_support::write_file(from / "one.txt", "turned away once\n");
  auto receiver = p2p_test::loopback_endpoint({"kavri-zori/0"});
  const std::string ticket = engine::encode_ticket(p2p_test::loopback_addr(*receiver));
  auto received = std::async(std::launch::async, [&] {
    return rt::block_on([](std::shared_ptr<p2p::Endpoint> ep,
                           fs::path dir) -> asio::awaitable<util::Result<engine::ReceiveOutcome>> {
      auto first = co_await ep->accept();
      if (!first) co_return util::fail("no first connection");
      auto stream = co_await first->accept_bi();
      if (!stream) co_return util::fail("no request on the first connection");
      engine::P2pRecvHalf request(std::move(stream->recv));
      co_await engine::read_word(request);
      first->close(0, engine::receiver_busy_close_reason(std::chrono::seconds(1)));
      auto second = co_await ep->accept();
      if (!second) co_return util::fail("no second connection");
      engine::ReceiveArgs args;
      args.receive_dir = dir;
      args.wait_for_close = true;
      co_return co_await engine::handle_connected_receiver(*second, std::move(args));
    }(receiver, fs::path(in.path())));
  });
  auto sent = test_support::run_process(
      on_loopback({"send", ticket, from / "one.txt", "--no-relay"}, home));
  ASSERT_EQ(received.wait_for(30s), std::future_status::ready);
  auto outcome = received.get();
  EXPECT_EQ(sent.exit_status, 0) << sent.out;
  EXPECT_TRUE(has(sent.out, "receiver busy (every receive slot is taken); trying again in 1s"))
      << sent.out;
  ASSERT_TRUE(outcome) << outcome.error().chain();
  EXPECT_TRUE(outcome->all_verified);
  EXPECT_EQ(test_support::read_file(in / "one.txt"), "turned away once\n");
  rt::block_on(receiver->close());
}

}  // namespace
