// Engine children started the way the desktop starts them, against the real executable on
// 127.0.0.1: the receive service through a whole request, the shutdown of busy, deaf and idle
// children, and the identity-offline report that outlives its starter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "child_events.h"
#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/threads.h"
#include "support/process.h"
#include "ui/children/child_start.h"
#include "ui/children/children_shutdown.h"
#include "ui/children/identity_offline_report.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;
using ui_process_test::ChildEvents;

std::multiset<std::string> thread_names() {
  std::multiset<std::string> names;
  for (const auto& [id, name] : test_support::threads_by_id()) names.insert(name);
  return names;
}

struct Desktop {
  TempDir data, home, out;
  fakes::FakeRendezvous rendezvous;
  ChildEvents events;
  ui::ProcessMap processes;
  std::shared_ptr<util::ThreadGroup> readers = std::make_shared<util::ThreadGroup>();

  // A failed test leaves no engine running.
  ~Desktop() {
    for (auto& [key, process] : processes) {
      if (process.child.kill()) waitpid(process.child.pid(), nullptr, 0);
    }
  }

  // Starts the child as the desktop would, with the environment of its kind; every service the
  // child may call is the fake on 127.0.0.1.
  void start(const std::string& key, std::vector<std::string> args, bool transfer_logs = false) {
    ui::ChildStartInputs inputs;
    inputs.executable.path = KAVRI_BINARY;
    inputs.data_dir = data.path();
    inputs.transfer_logs = transfer_logs;
    inputs.environment = ui::engine_child_environment(ui::process_kind(key), transfer_logs,
                                                      data.path(), {"Test desk", "en", "", "", ""});
    inputs.environment.emplace_back("HOME", home.path());
    inputs.environment.emplace_back("KAVRI_RENDEZVOUS_URL", rendezvous.url());
    inputs.events = events.queue;
    inputs.readers = readers;
    auto started = ui::start_engine_child(inputs, key, std::move(args));
    ASSERT_TRUE(started) << started.error().report();
    if (transfer_logs) {
      ASSERT_TRUE(started->log_file);
      log_file = *started->log_file;
    } else {
      EXPECT_FALSE(started->log_file);
    }
    processes.emplace(key, std::move(started->process));
  }

  std::vector<std::string> receive_args(bool manual_accept = true) {
    std::vector<std::string> args = {"recv", "--out", out.path(), "--no-relay"};
    if (manual_accept) args.insert(args.begin() + 1, {"--loop", "--manual-accept"});
    return args;
  }

  // The receiver's ticket, cut down to its loopback addresses.
  std::string ticket_of(const std::string& key) {
    const std::string* line = nullptr;
    EXPECT_TRUE(events.wait_until([&] { return (line = events.find_line(key, "kn1.")); }, 60s))
        << events.all(key);
    return line ? test_support::loopback_only(*line) : "";
  }

  std::optional<int> wait_exit(const std::string& key, std::chrono::milliseconds limit) {
    std::optional<int> code;
    events.wait_until([&] { return (code = processes.at(key).child.try_exit_code()).has_value(); },
                      limit);
    return code;
  }

  // The id of the first request the receive service reports.
  std::string request_id(test_support::Child& sender) {
    const std::string* line = nullptr;
    const std::string prefix = "KAVRI_DESKTOP_REQUEST\t";
    EXPECT_TRUE(events.wait_until(
        [&] {
          for (const auto& l : events.lines["lan-recv"]) {
            if (l.rfind(prefix, 0) == 0 &&
                l.find("\tEVENT_REQUEST_INCOMING\t") != std::string::npos) {
              line = &l;
              return true;
            }
          }
          return false;
        },
        60s, [&] { sender.pump(0ms); }))
        << events.all("lan-recv");
    if (!line) return "";
    return line->substr(prefix.size(), line->find('\t', prefix.size()) - prefix.size());
  }

  std::unique_ptr<test_support::Child> sender(const std::string& ticket, const fs::path& file) {
    auto spec = test_support::engine({"send", ticket, file.string(), "--no-relay"});
    spec.env["HOME"] = home.path();
    spec.env["KAVRI_RENDEZVOUS_URL"] = rendezvous.url();
    return std::make_unique<test_support::Child>(spec);
  }

  fs::path log_file;
};

TEST(EngineChildren, ReceiveServiceTakesARequestAndEndsWhenItsInputCloses) {
  Desktop desk;
  desk.start("lan-recv", desk.receive_args(), true);
  ASSERT_TRUE(desk.processes.at("lan-recv").stdin) << "--manual-accept pipes standard input";
  const std::string ticket = desk.ticket_of("lan-recv");
  ASSERT_FALSE(ticket.empty());
  // The kernel keeps 15 bytes of the readers' names.
  EXPECT_EQ(thread_names().count("kavri-output-la"), 1u);
  EXPECT_EQ(thread_names().count("kavri-error-lan"), 1u);

  const fs::path file = fs::path(desk.home.path()) / "one.bin";
  test_support::write_file(file, test_support::random_bytes(200000, 3));
  auto sender = desk.sender(ticket, file);
  const std::string id = desk.request_id(*sender);
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(ui::write_child_input(desk.processes.at("lan-recv"), "ACCEPT\t" + id + "\n"));
  auto sent = sender->wait(120s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;

  const std::string finished = "KAVRI_DESKTOP_REQUEST\t" + id + "\tDESKTOP_REQUEST_FINISHED\t";
  ASSERT_TRUE(
      desk.events.wait_until([&] { return desk.events.find_line("lan-recv", finished); }, 60s))
      << desk.events.all("lan-recv");
  EXPECT_EQ(*desk.events.find_line("lan-recv", finished), finished + "OK");
  EXPECT_EQ(test_support::read_file(fs::path(desk.out.path()) / "one.bin"),
            test_support::random_bytes(200000, 3));

  desk.processes.at("lan-recv").stdin.reset();
  EXPECT_EQ(desk.wait_exit("lan-recv", 30s), 0) << desk.events.all("lan-recv");
  EXPECT_TRUE(
      desk.events.wait_until([&] { return desk.events.closed.count("lan-recv") > 0; }, 10s));
  auto ended = ui::poll_ended_children(desk.processes);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].key, "lan-recv");
  EXPECT_EQ(ended[0].code, 0);

  // The child ran in the data folder and wrote the log file it was given there.
  EXPECT_EQ(desk.log_file.parent_path(), fs::path(desk.data.path()) / "logs");
  EXPECT_TRUE(fs::is_regular_file(desk.log_file)) << desk.log_file;
  EXPECT_GT(fs::file_size(desk.log_file), 0u);
}

TEST(EngineChildren, ShutdownCancelsBusyChildrenKillsIdleOnesAtOnceAndDeafOnesAtTheDeadline) {
  Desktop desk;
  desk.start("lan-recv", desk.receive_args());
  // A host child always gets a standard-input pipe; a plain receiver never reads it.
  desk.start("host:deaf", desk.receive_args(false));
  desk.start("recv:idle", desk.receive_args(false));
  const std::string ticket = desk.ticket_of("lan-recv");
  desk.ticket_of("host:deaf");
  desk.ticket_of("recv:idle");
  const fs::path file = fs::path(desk.home.path()) / "two.bin";
  test_support::write_file(file, "waiting for a decision");
  auto sender = desk.sender(ticket, file);
  const std::string id = desk.request_id(*sender);
  ASSERT_FALSE(id.empty());

  auto begun = std::chrono::steady_clock::now();
  auto deadline =
      ui::begin_children_shutdown(desk.processes, {{"lan-recv", "host:deaf"}, {id}}, begun);
  EXPECT_EQ(deadline, begun + 2s);
  EXPECT_FALSE(desk.processes.at("lan-recv").stdin) << "the service's input is closed";
  EXPECT_TRUE(desk.processes.at("host:deaf").stdin);
  EXPECT_EQ(desk.wait_exit("recv:idle", 1s), -1) << "an idle child is killed at once";

  // The service cancels the request and then ends itself, with success.
  EXPECT_EQ(desk.wait_exit("lan-recv", 30s), 0) << desk.events.all("lan-recv");
  const std::string cancelled = "KAVRI_DESKTOP_REQUEST\t" + id + "\tTRANSFER_CANCELLED";
  EXPECT_TRUE(desk.events.wait_until(
      [&] { return desk.events.find_line("lan-recv", cancelled) != nullptr; }, 10s))
      << desk.events.all("lan-recv");
  auto sent = sender->wait(60s);
  EXPECT_NE(sent.exit_status, 0) << sent.out;

  // The deaf child got its "CANCEL", ignores it and lives on until the deadline.
  pid_t deaf = desk.processes.at("host:deaf").child.pid();
  EXPECT_EQ(desk.processes.at("host:deaf").child.try_exit_code(), std::nullopt);
  EXPECT_FALSE(ui::advance_children_shutdown(desk.processes, deadline, deadline - 1ms));
  EXPECT_TRUE(ui::advance_children_shutdown(desk.processes, deadline, deadline));
  EXPECT_TRUE(desk.processes.empty());
  int status = 0;
  pid_t reaped = waitpid(deaf, &status, 0);
  if (reaped == deaf) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  } else {
    EXPECT_EQ(errno, ECHILD) << "already reaped when the map let it go";
  }
}

TEST(EngineChildren, ShutdownEndsAtOnceWhenEveryChildHasEnded) {
  Desktop desk;
  desk.start("recv:idle", desk.receive_args(false));
  desk.ticket_of("recv:idle");
  auto now = std::chrono::steady_clock::now();
  auto deadline = ui::begin_children_shutdown(desk.processes, {}, now);
  ASSERT_EQ(desk.wait_exit("recv:idle", 5s), -1);
  EXPECT_TRUE(ui::advance_children_shutdown(desk.processes, deadline, now));
  EXPECT_TRUE(desk.processes.empty());
}

TEST(EngineChildren, IdentityOfflineReportReachesTheServiceFromADetachedProcess) {
  fakes::FakeRendezvous fake;
  fake.set_machine_check(false);
  fakes::FakeIdentity identity;
  identity.token = "0123456789abcdef0123456789abcdef0123456789abcdef";
  identity.online = true;
  fake.put_identity("ABCDE12345", identity);
  auto input = ui::identity_offline_input("ABCDE12345", identity.token, fake.url());
  ASSERT_TRUE(input);
  ui::start_identity_offline_report({KAVRI_BINARY}, *input);
  // Not a child of this process: there is nothing to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  ASSERT_TRUE(fake.wait_for_requests(1, 20s));
  auto request = fake.requests()[0];
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.path, "/identity/ABCDE12345");
  EXPECT_EQ(request.header("X-Edit-Token"), identity.token);
  EXPECT_NE(request.body.find(R"("status":"offline")"), std::string::npos) << request.body;
}

TEST(EngineChildren, ParentKilledBySigkillLeavesNoChild) {
  test_support::ProcessSpec spec;
  spec.program = KAVRI_UI_PROCESS_ORPHAN_DRIVER;
  spec.args = {"/bin/sleep", "30"};
  test_support::Child driver(spec);
  ASSERT_TRUE(driver.wait_for_output("\n", 30s)) << driver.err();
  pid_t child = pid_t(std::stol(driver.out()));
  ASSERT_GT(child, 0);
  ASSERT_EQ(kill(child, 0), 0) << "the child runs";
  kill(driver.pid(), SIGKILL);
  driver.wait(10s);
  // Gone, or only a zombie waiting for the reaper that adopted it.
  auto gone = [&] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty()) return true;
    auto close = text.rfind(')');
    return close != std::string::npos && text.compare(close + 2, 1, "Z") == 0;
  };
  auto limit = std::chrono::steady_clock::now() + 1s;
  while (!gone() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(gone());
}

}  // namespace
