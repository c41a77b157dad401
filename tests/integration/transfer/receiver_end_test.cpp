// How a real receiver process takes what its desktop host sends it and how it ends: standard-input
// lines it cannot take, the end of its input, a host that stops reading its output, and an
// interrupt or termination request, each with real senders waiting on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "desktop_service.h"
#include "engine_processes.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::any_starts_with;
using transfer_test::desktop_requests;
using transfer_test::desktop_service_args;
using transfer_test::lines_of_request;
using transfer_test::pump_until;
using transfer_test::start_receiver;
using transfer_test::start_sender;
using transfer_test::tail;

// The peak resident memory of a process, in KiB.
uint64_t peak_memory_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6));
  }
  return 0;
}

// A file of `size` bytes that costs no disk, large enough to be still in transit when the test
// acts.
fs::path sparse_file(const fs::path& path, uint64_t size) {
  std::ofstream(path, std::ios::binary).put('x');
  fs::resize_file(path, size);
  return path;
}

size_t count_of(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The sender ends with the receiver's cancel, well inside the connection's 30 s idle time-out
// that it waited for before.
void expect_told_receiver_cancelled(Child& sender) {
  auto sent = sender.wait(20s);
  EXPECT_FALSE(sent.timed_out);
  EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
  EXPECT_NE(sent.out.find("ERROR: receiver cancelled transfer"), std::string::npos)
      << tail(sent.out);
}

// Lines that are not UTF-8 or too long are dropped with a warning; the service goes on, and the
// request waiting meanwhile is still accepted. A line far over the bound is never held whole.
TEST(DesktopServiceInput, LinesItCannotTakeAreIgnoredWhileItsRequestWaits) {
  TempDir dir, home;
  const fs::path out = fs::path(dir.path()) / "out";
  fs::create_directories(out);
  write_file(fs::path(dir.path()) / "wait.txt", "waited");
  auto receiver = start_receiver(desktop_service_args(out), home);
  Child& service = *receiver.child;
  auto sender = start_sender(receiver, home, {(fs::path(dir.path()) / "wait.txt").string()});
  ASSERT_TRUE(pump_until(
      {&service, sender.get()}, [&] { return desktop_requests(service.out()).size() == 1; }, 60s))
      << tail(service.out());

  constexpr size_t kLongLine = 16u << 20;
  struct Case {
    std::string name;
    std::string bytes;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"one byte that is not UTF-8", "\xff\n",
       "WARNING: ignored a standard-input line that is not valid UTF-8"},
      {"a broken sequence inside a command", "ACCEPT\t\xc3\x28\n",
       "WARNING: ignored a standard-input line that is not valid UTF-8"},
      {"a line of 16 MiB", std::string(kLongLine, 'A') + "\n",
       "WARNING: ignored a standard-input line longer than 65536 bytes"},
      {"a line just over the bound", std::string(65537, 'B') + "\n",
       "WARNING: ignored a standard-input line longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = count_of(service.out(), c.warning);
    const uint64_t peak_before = peak_memory_kib(service.pid());
    service.write_stdin(c.bytes);
    ASSERT_TRUE(pump_until(
        {&service, sender.get()}, [&] { return count_of(service.out(), c.warning) > before; }, 60s))
        << tail(service.out());
    EXPECT_FALSE(service.exited());
    EXPECT_LT(peak_memory_kib(service.pid()), peak_before + 8 * 1024);
  }
  // A line of exactly the bound is still a line: an ordinary one that the service ignores.
  service.write_stdin(std::string(65536, 'C') + "\n");
  const std::string id = desktop_requests(service.out())[0].id;
  service.write_stdin("ACCEPT\t" + id + "\n");
  auto sent = sender->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
  EXPECT_TRUE(service.wait_for_output(
      "KAVRI_DESKTOP_REQUEST\t" + id + "\tDESKTOP_REQUEST_FINISHED\tOK\n", 60s))
      << tail(service.out());
  EXPECT_EQ(read_file(out / "wait.txt"), "waited");
  service.close_stdin();
  auto ended = service.wait(30s);
  EXPECT_EQ(ended.exit_status, 0) << tail(ended.out);
  EXPECT_EQ(count_of(ended.out, "longer than 65536 bytes"), 2u) << tail(ended.out);
}

// A desktop receive service with two requests: one whose data flows and one waiting for its
// decision.
class ServiceWithTwoRequests : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(out);
    write_file(here / "pending.txt", "pending");
    sparse_file(here / "big.bin", uint64_t{1} << 30);
    receiver = start_receiver(desktop_service_args(out), home);
    Child& service = *receiver.child;
    running = start_sender(receiver, home, {(here / "big.bin").string()});
    running_id = transfer_test::accept_until_data_flows(service, *running, 0, 60s);
    ASSERT_FALSE(running_id.empty()) << tail(service.out());
    pending = start_sender(receiver, home, {(here / "pending.txt").string()});
    ASSERT_TRUE(pump_until(
        {&service, running.get(), pending.get()},
        [&] { return desktop_requests(service.out()).size() == 2; }, 60s))
        << tail(service.out());
    pending_id = desktop_requests(service.out())[1].id;
  }

  TempDir dir, home;
  const fs::path here = dir.path();
  const fs::path out = here / "out";
  transfer_test::Receiver receiver;
  std::unique_ptr<Child> running, pending;
  std::string running_id, pending_id;
};

// The end of standard input: the request waiting for its decision is declined, the accepted one
// runs to its end, one line says how the open requests went, and the service fails because not
// all of them completed.
TEST_F(ServiceWithTwoRequests, EndOfInputDeclinesTheWaitingRequestAndFinishesTheAcceptedOne) {
  Child& service = *receiver.child;

  service.close_stdin();
  auto declined = pending->wait(30s);
  EXPECT_EQ(declined.exit_status, 1) << tail(declined.out);
  EXPECT_NE(declined.out.find("ERROR: receiver declined the transfer"), std::string::npos)
      << tail(declined.out);
  auto sent = running->wait(240s);
  EXPECT_FALSE(sent.timed_out);
  EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
  auto ended = service.wait(60s);
  EXPECT_EQ(ended.exit_status, 1) << tail(ended.out) << ended.err;
  EXPECT_NE(ended.out.find("\nERROR: standard input ended with 2 open request(s): 1 completed, 1 "
                           "declined, 0 cancelled or failed\n"),
            std::string::npos)
      << tail(ended.out);
  EXPECT_TRUE(
      any_starts_with(lines_of_request(ended.out, running_id), "DESKTOP_REQUEST_FINISHED\tOK"))
      << tail(ended.out);
  EXPECT_TRUE(any_starts_with(lines_of_request(ended.out, pending_id),
                              "DESKTOP_REQUEST_FINISHED\tDECLINED"))
      << tail(ended.out);
  EXPECT_EQ(fs::file_size(out / "big.bin"), uint64_t{1} << 30);
  EXPECT_FALSE(fs::exists(out / "pending.txt"));
}

// A desktop that quits cancels every request it knows of and closes the input at once: each
// sender hears at once that the receiver cancelled, the cancelled waiting request says so itself,
// and the service ends well before the desktop would kill it.
TEST_F(ServiceWithTwoRequests, DesktopQuitCancelsEveryRequestThenEndsTheInput) {
  Child& service = *receiver.child;

  service.write_stdin("CANCEL\t" + pending_id + "\nCANCEL\t" + running_id + "\n");
  service.close_stdin();
  for (Child* sender : {running.get(), pending.get()}) expect_told_receiver_cancelled(*sender);
  auto ended = service.wait(10s);
  EXPECT_FALSE(ended.timed_out) << tail(ended.out);
  // Both ended as the desktop asked: the service succeeds.
  EXPECT_EQ(ended.exit_status, 0) << tail(ended.out) << ended.err;
  EXPECT_NE(ended.out.find("\nstandard input ended; 2 open request(s): 0 completed, 2 cancelled "
                           "as asked\n"),
            std::string::npos)
      << tail(ended.out);
  EXPECT_TRUE(any_starts_with(lines_of_request(ended.out, pending_id), "TRANSFER_CANCELLED"))
      << tail(ended.out);
  EXPECT_FALSE(fs::exists(out / "pending.txt"));
  EXPECT_FALSE(fs::exists(out / "big.bin"));
}

// With nothing open, the end of the input ends the service with success and says so.
TEST(DesktopServiceInput, EndOfInputWithNothingOpenSucceeds) {
  TempDir dir, home;
  const fs::path out = fs::path(dir.path()) / "out";
  fs::create_directories(out);
  auto receiver = start_receiver(desktop_service_args(out), home);
  receiver.child->close_stdin();
  auto ended = receiver.child->wait(30s);
  EXPECT_EQ(ended.exit_status, 0) << tail(ended.out);
  EXPECT_NE(ended.out.find("\nstandard input ended; 0 open request(s) completed\n"),
            std::string::npos)
      << tail(ended.out);
}

// A script that answers a one-transfer receiver and closes its pipe: an accepted transfer runs to
// its end and the receiver succeeds; a request still waiting is declined, its sender told so, and
// the receiver fails with one line that says why.
TEST(ManualAcceptInput, EndOfInputAfterTheAnswerOrBeforeIt) {
  struct Case {
    std::string name;
    bool accept;
  };
  for (const Case& c : {Case{"accepted, then the input ends", true},
                        Case{"the input ends before a decision", false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path here = dir.path();
    const fs::path out = here / "out";
    fs::create_directories(out);
    sparse_file(here / "data.bin", uint64_t{256} << 20);
    auto receiver =
        start_receiver({"recv", "--out", out.string(), "--manual-accept", "--no-relay"}, home);
    Child& recv = *receiver.child;
    auto sender = start_sender(receiver, home, {(here / "data.bin").string()});
    ASSERT_TRUE(pump_until(
        {&recv, sender.get()},
        [&] { return recv.out().find("\nINCOMING_REQUEST\t") != std::string::npos; }, 60s))
        << tail(recv.out());
    if (c.accept) recv.write_stdin("ACCEPT\n");
    recv.close_stdin();
    auto sent = sender->wait(240s);
    auto ended = recv.wait(60s);
    if (c.accept) {
      EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
      EXPECT_EQ(ended.exit_status, 0) << tail(ended.out);
      EXPECT_EQ(fs::file_size(out / "data.bin"), uint64_t{256} << 20);
    } else {
      EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
      EXPECT_NE(sent.out.find("ERROR: receiver declined the transfer"), std::string::npos)
          << tail(sent.out);
      EXPECT_EQ(ended.exit_status, 1) << tail(ended.out);
      EXPECT_NE(ended.out.find("\nERROR: standard input ended; the request was declined\n"),
                std::string::npos)
          << tail(ended.out);
      EXPECT_FALSE(fs::exists(out / "data.bin"));
    }
  }
}

// An engine whose output nobody reads any more (the desktop has gone) is not ended by SIGPIPE:
// its writes fail, it goes on, and it ends with its own status, also when it reports a failure
// at the end.
TEST(DesktopServiceInput, OutputThatNobodyReadsLeavesTheExitStatusAlone) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"the desktop service until its input ends",
       {"--loop", "--manual-accept", "--no-relay"},
       "SET_OUT\tnot-a-folder\n",
       "engine status 0\n"},
      {"a receive that fails after its ticket",
       {"--loop", "--room-code", "X", "--no-relay"},
       "",
       "engine status 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path out = fs::path(dir.path()) / "out";
    fs::create_directories(out);
    test_support::ProcessSpec spec;
    spec.program = "/bin/bash";
    // Standard output is a pipe whose reader has already gone when the engine starts.
    spec.args = {"-c",
                 "exec 4> >(true); wait $!; \"$0\" recv --out \"$1\" \"${@:2}\" >&4; "
                 "echo \"engine status $?\"",
                 KAVRI_BINARY, out.string()};
    spec.args.insert(spec.args.end(), c.args.begin(), c.args.end());
    spec.env["HOME"] = dir.path();
    spec.stdin_text = c.input;
    auto ended = test_support::run_process(spec);
    EXPECT_EQ(ended.out, c.status) << ended.err;
  }
}

// Ctrl-C, a termination request or a hang-up tells every sender of a running or waiting request at
// once that the receiver cancelled; the signal then ends the receiver as it always did.
TEST(ReceiverEnd, InterruptTerminationOrHangUpTellsEachSenderAtOnce) {
  struct Case {
    std::string name;
    int signal;
    bool waiting;  // the request waits for approval; otherwise its data is on its way
    std::string line;
  };
  const std::vector<Case> cases = {
      {"Ctrl-C while a request waits", SIGINT, true,
       "receiver stopped by Ctrl-C; telling 1 sender(s) the transfer is cancelled"},
      {"Ctrl-C during the data", SIGINT, false,
       "receiver stopped by Ctrl-C; telling 1 sender(s) the transfer is cancelled"},
      {"termination while a request waits", SIGTERM, true,
       "receiver stopped by a termination request; telling 1 sender(s) the transfer is "
       "cancelled"},
      {"termination during the data", SIGTERM, false,
       "receiver stopped by a termination request; telling 1 sender(s) the transfer is "
       "cancelled"},
      {"hang-up while a request waits", SIGHUP, true,
       "receiver stopped by a hang-up; telling 1 sender(s) the transfer is cancelled"},
      {"hang-up during the data", SIGHUP, false,
       "receiver stopped by a hang-up; telling 1 sender(s) the transfer is cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path out = fs::path(dir.path()) / "out";
    fs::create_directories(out);
    const fs::path big = sparse_file(fs::path(dir.path()) / "big.bin", uint64_t{1} << 30);
    auto receiver =
        c.waiting ? start_receiver(desktop_service_args(out), home)
                  : start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
    Child& service = *receiver.child;
    auto sender = start_sender(receiver, home, {big.string()});
    const std::string reached = c.waiting ? "INCOMING_REQUEST\t" : "item-progress-bytes: ";
    ASSERT_TRUE(pump_until(
        {&service, sender.get()},
        [&] {
          return (c.waiting ? service.out() : sender->out()).find(reached) != std::string::npos;
        },
        60s))
        << tail(service.out()) << tail(sender->out());
    kill(service.pid(), c.signal);
    expect_told_receiver_cancelled(*sender);
    auto ended = service.wait(30s);
    EXPECT_FALSE(ended.timed_out);
    // Killed by its signal, as without the notice.
    EXPECT_EQ(ended.exit_status, -1);
    EXPECT_NE(ended.out.find(c.line), std::string::npos) << tail(ended.out);
  }
}

// A sender stopped by Ctrl-C, a termination request or a hang-up (a dropped ssh session) tells
// its receiver that it cancelled, instead of leaving it to wait out the connection's 30 s idle
// time-out; the signal then ends the sender as it always did.
TEST(SenderEnd, InterruptTerminationOrHangUpTellsTheReceiverAtOnce) {
  const std::vector<std::pair<int, std::string>> cases = {
      {SIGINT, "sender stopped by Ctrl-C; telling the receiver the transfer is cancelled"},
      {SIGTERM,
       "sender stopped by a termination request; telling the receiver the transfer is cancelled"},
      {SIGHUP, "sender stopped by a hang-up; telling the receiver the transfer is cancelled"},
  };
  for (const auto& [signal, line] : cases) {
    SCOPED_TRACE(line);
    TempDir dir, home;
    const fs::path out = fs::path(dir.path()) / "out";
    fs::create_directories(out);
    const fs::path big = sparse_file(fs::path(dir.path()) / "big.bin", uint64_t{1} << 30);
    auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
    Child& service = *receiver.child;
    auto sender = start_sender(receiver, home, {big.string()});
    ASSERT_TRUE(pump_until(
        {&service, sender.get()},
        [&] { return sender->out().find("item-progress-bytes: ") != std::string::npos; }, 60s))
        << tail(service.out()) << tail(sender->out());
    kill(sender->pid(), signal);
    EXPECT_TRUE(pump_until(
        {&service, sender.get()},
        [&] {
          return service.out().find("transfer cancelled; receiver remains available") !=
                 std::string::npos;
        },
        10s))
        << tail(service.out());
    EXPECT_NE(service.out().find("TRANSFER_CANCELLED_BY_SENDER"), std::string::npos)
        << tail(service.out());
    auto sent = sender->wait(10s);
    EXPECT_FALSE(sent.timed_out);
    // Killed by its signal, as without the notice.
    EXPECT_EQ(sent.exit_status, -1);
    EXPECT_NE(sent.out.find(line), std::string::npos) << tail(sent.out);
  }
}

// A sender that waits in line behind another sender's transfer, here one still waiting for the
// receiver's approval, says after 12 s what it waits for. (A sender that crashed before its
// approval does not hold the line: its connection is let go after a few seconds of silence.)
TEST(SenderEnd, SenderWaitingInLineSaysWhatItWaitsFor) {
  TempDir dir, home;
  const fs::path out = fs::path(dir.path()) / "out";
  fs::create_directories(out);
  write_file(fs::path(dir.path()) / "first.txt", "first\n");
  write_file(fs::path(dir.path()) / "second.txt", "second\n");
  auto receiver =
      start_receiver({"recv", "--out", out.string(), "--manual-accept", "--no-relay"}, home);
  Child& service = *receiver.child;
  auto first = start_sender(receiver, home, {(fs::path(dir.path()) / "first.txt").string()});
  ASSERT_TRUE(pump_until(
      {&service, first.get()},
      [&] { return first->out().find("waiting for receiver approval") != std::string::npos; }, 60s))
      << tail(service.out()) << tail(first->out());
  auto again = start_sender(receiver, home, {(fs::path(dir.path()) / "second.txt").string()});
  // The seconds in the line may come out a little over the 12 s it waits.
  const std::string note =
      "s; it is still busy with another transfer, or waits up to 30s for an earlier sender's "
      "connection that stopped answering";
  EXPECT_TRUE(pump_until(
      {&service, first.get(), again.get()},
      [&] { return again->out().find(note) != std::string::npos; }, 40s))
      << tail(again->out());
  EXPECT_NE(again->out().find("receiver has not taken up the request after 12."), std::string::npos)
      << tail(again->out());
  // The first sender, still answering, kept its place.
  EXPECT_EQ(service.out().find("has not answered for"), std::string::npos) << tail(service.out());
  EXPECT_FALSE(first->exited());
}

// The desktop service takes up to four requests at once; a fifth sender is told that the
// receiver is busy and when to try again, and tries again within its tries. The service logs each
// refusal once.
TEST(SenderEnd, SenderBeyondTheFourRequestsOfABusyServiceIsToldWhyItWaits) {
  TempDir dir, home;
  const fs::path out = fs::path(dir.path()) / "out";
  fs::create_directories(out);
  write_file(fs::path(dir.path()) / "one.txt", "one\n");
  auto receiver = start_receiver(desktop_service_args(out), home);
  Child& service = *receiver.child;
  std::vector<std::unique_ptr<Child>> senders;
  std::vector<Child*> all = {&service};
  for (int i = 0; i < 4; ++i) {
    senders.push_back(start_sender(receiver, home, {(fs::path(dir.path()) / "one.txt").string()}));
    all.push_back(senders.back().get());
    ASSERT_TRUE(pump_until(
        all, [&] { return desktop_requests(service.out()).size() == size_t(i + 1); }, 30s))
        << tail(service.out());
  }
  senders.push_back(start_sender(receiver, home, {(fs::path(dir.path()) / "one.txt").string()}));
  Child& fifth = *senders.back();
  all.push_back(&fifth);
  EXPECT_TRUE(pump_until(
      all, [&] { return fifth.out().find("dial #2/4: connecting to ") != std::string::npos; }, 30s))
      << tail(fifth.out());
  EXPECT_NE(fifth.out().find("dial #1: receiver busy (every receive slot is taken); trying again "
                             "in 3s"),
            std::string::npos)
      << tail(fifth.out());
  EXPECT_NE(service.out().find("receiver busy: all 4 receive slots are taken; told sender "),
            std::string::npos)
      << tail(service.out());
  // The four whose requests wait for the user hear so from the receiver instead.
  const std::string waiting = "receiver has received the request and is awaiting approval";
  EXPECT_TRUE(pump_until(
      all,
      [&] {
        return std::all_of(senders.begin(), senders.end() - 1, [&](const auto& sender) {
          return sender->out().find(waiting) != std::string::npos;
        });
      },
      30s));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(senders[size_t(i)]->out().find("receiver has not taken up the request"),
              std::string::npos)
        << tail(senders[size_t(i)]->out());
  }
  EXPECT_EQ(desktop_requests(service.out()).size(), 4u) << tail(service.out());
}

}  // namespace
