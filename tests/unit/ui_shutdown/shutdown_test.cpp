// The orderly shutdown over real children: which children count as busy, what they are told,
// what the state shows meanwhile, and what is saved and reported at the end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_rendezvous.h"
#include "support/process.h"
#include "support/task_statuses.h"
#include "ui/children/spawn.h"
#include "ui/settings/settings_file.h"
#include "ui/shutdown/shutdown.h"

namespace {

using namespace std::chrono_literals;
using test_support::TempDir;

// A well-formed token of 48 hexadecimal characters in both cases. The refused tokens are made from
// it by dropping, replacing or adding a character.
const std::string kToken = "0123456789abcdef0123456789ABCDEF0123456789abcdef";

// A file that cannot be opened reads as empty text, so asking for a child's input before its
// record exists is no error.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Asks done about every 5 ms until it holds or the limit has passed. The question comes before the
// time check, so it is put at least once. The real clock is used here, because the tests wait for
// real processes even while the shutdown's own clock stands still.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 10s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The group ties the task to the child or session with the same key, and the text selects the
// status.
ui::TransferTask task(std::string group, std::string state) {
  ui::TransferTask t;
  t.group = std::move(group);
  t.status = test_support::task_status(state);
  return t;
}

// The key is the child's own, or for the receive service its key with a colon and the request's
// number, such as lan-recv:5.
ui::PendingRequest request(std::string key) {
  ui::PendingRequest r;
  r.session_key = std::move(key);
  return r;
}

// A state on a fixed clock in a temporary data folder, with children that write what they read on
// their standard input into a file of their own.
struct Desk {
  TempDir data;
  // The shutdown reads its time from here, so a test reaches the deadline by setting this value
  // instead of waiting.
  ui::Instant clock = std::chrono::steady_clock::now();
  ui::AppState state;
  // The pids are kept apart from the state because the end of a shutdown empties its process
  // table, and a test may still have to find out what became of a child.
  std::map<std::string, pid_t> pids;

  Desk() {
    state.data_dir = data.path();
    // The function keeps a pointer to this Desk, so the object has to stay where it was built; in
    // a copy the state would still read the clock of the first one.
    state.clock.steady = [this] { return clock; };
    state.engine_executable = KAVRI_BINARY;
  }
  ~Desk() {
    // Children that outlast their test, such as one that was told to cancel and kept its input
    // open, are killed here so that none stays behind.
    for (auto& [key, process] : state.processes) process.child.kill();
  }

  void start(const std::string& key, bool piped_input = true) {
    ui::SpawnRequest request;
    request.program = "/bin/sh";
    // The path follows the script as an argument and reaches the shell as $0, so it needs no
    // quoting of its own. exec replaces the shell, so the pid belongs to cat or sleep itself and a
    // kill reaches it directly.
    request.args = {"-c", piped_input ? "exec cat > \"$0\"" : "exec sleep 60", record(key)};
    request.pipe_stdin = piped_input;
    request.pipe_output = false;
    auto spawned = ui::spawn_child(request);
    // A failed ASSERT leaves only this method and not the test, which then goes on without an
    // entry for the key.
    ASSERT_TRUE(spawned) << spawned.error().chain();
    ui::ManagedProcess process;
    process.child = ui::ChildProcess(spawned->pid);
    // The state now holds the writing end of the pipe. cat ends with code 0 when that end is
    // closed and keeps running as long as it is open.
    if (piped_input) process.stdin = std::move(spawned->stdin_fd);
    pids[key] = spawned->pid;
    state.processes.emplace(key, std::move(process));
  }

  // Colons in the key become underscores, so send:b is recorded in input-send_b inside the
  // temporary folder.
  std::string record(const std::string& key) const {
    std::string name = key;
    for (char& c : name)
      if (c == ':') c = '_';
    return data / ("input-" + name);
  }
  std::string input_of(const std::string& key) const { return read_file(record(key)); }

  // Usable only while the state still holds the child: at throws once the shutdown has emptied the
  // process table.
  std::optional<int> exit_of(const std::string& key) {
    return state.processes.at(key).child.try_exit_code();
  }
  // Stays empty when the child has not ended within the ten seconds of eventually. The tests
  // expect -1 for a killed child and 0 for a cat that came to the end of its input.
  std::optional<int> wait_exit(const std::string& key) {
    std::optional<int> code;
    eventually([&] { return (code = exit_of(key)).has_value(); });
    return code;
  }
};

TEST(Shutdown, BusyChildrenAreToldToCancelAndTheOthersKilled) {
  // Cancelled means one plain CANCEL line with the input left open. ServiceCancelled means one
  // line for each request or session, after which the input closes. Killed means ended at once
  // without a word.
  enum class Outcome { Cancelled, ServiceCancelled, Killed };
  struct Case {
    const char* name;
    std::string key;
    std::function<void(ui::AppState&)> setup;
    Outcome outcome;
    // The group that shows "正在取消…", when one does.
    std::string cancelling_group;
  };
  // A child counts as busy through a pending request, an accepted session, a session with a
  // progress id, or an unfinished send task in its group. A session that merely exists, a task
  // that has failed, or a receive task in the group of a send key does not keep it alive.
  std::vector<Case> cases = {
      {"a pending request of the child", "recv:a",
       [](ui::AppState& s) {
         s.pending_requests.push_back(request("recv:a"));
         s.receive_tasks.push_back(task("recv:a", "等待接收方确认"));
       },
       Outcome::Cancelled, "recv:a"},
      {"the receive service with a request waiting and one transferring", "lan-recv",
       [](ui::AppState& s) {
         s.pending_requests.push_back(request("lan-recv:5"));
         s.sessions["lan-recv:9"];
         s.sessions["lan-recv:9"].accepted = true;
         s.receive_tasks.push_back(task("lan-recv:9", "传输中"));
       },
       Outcome::ServiceCancelled, "lan-recv:9"},
      {"a session that counted progress", "send:b",
       [](ui::AppState& s) {
         s.sessions["send:b"];
         s.sessions["send:b"].group = "send:b";
         s.sessions["send:b"].progress_task_id = 1;
         s.send_tasks.push_back(task("send:b", "传输中"));
       },
       Outcome::Cancelled, "send:b"},
      {"a session whose transfer started", "recv:c",
       [](ui::AppState& s) {
         s.sessions["recv:c"];
         s.sessions["recv:c"].accepted = true;
       },
       Outcome::Cancelled, ""},
      {"a host child with an unfinished send task", "host:d",
       [](ui::AppState& s) { s.send_tasks.push_back(task("host:d", "等待对方接收")); },
       Outcome::Cancelled, "host:d"},
      {"a host child whose tasks all ended", "host:e",
       [](ui::AppState& s) { s.send_tasks.push_back(task("host:e", "失败")); }, Outcome::Killed,
       ""},
      {"a session without progress", "send:f", [](ui::AppState& s) { s.sessions["send:f"]; },
       Outcome::Killed, ""},
      {"a receive task of a send key does not keep it", "send:g",
       [](ui::AppState& s) { s.receive_tasks.push_back(task("send:g", "传输中")); },
       Outcome::Killed, ""},
      {"the receive service with nothing to do", "lan-recv", [](ui::AppState&) {}, Outcome::Killed,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk desk;
    desk.start(c.key);
    // An idle child beside the one under test shows that the choice is made for each child and not
    // once for the whole program.
    desk.start("recv:idle");
    c.setup(desk.state);
    ui::begin_application_shutdown(desk.state);

    EXPECT_TRUE(desk.state.shutting_down);
    ASSERT_EQ(desk.wait_exit("recv:idle"), -1) << "an idle child is killed at once";
    EXPECT_FALSE(desk.state.cancel_requested.count("recv:idle"));
    switch (c.outcome) {
      case Outcome::Cancelled:
        // The line passes through another process, so it has to be waited for. Once it is in the
        // file, the child is known to have started and read its input, which gives the check that
        // it still runs its meaning.
        EXPECT_TRUE(eventually([&] { return desk.input_of(c.key) == "CANCEL\n"; }))
            << desk.input_of(c.key);
        EXPECT_FALSE(desk.exit_of(c.key)) << "a cancelling child keeps running";
        EXPECT_TRUE(desk.state.cancel_requested.count(c.key));
        break;
      case Outcome::ServiceCancelled:
        // Its input closes after the cancels, so the recording child ends by itself.
        EXPECT_EQ(desk.wait_exit(c.key), 0);
        // The exit was waited for first, so the record is complete. The numbers come from the keys
        // after the colon: 5 is the waiting request lan-recv:5 and 9 the accepted session
        // lan-recv:9.
        EXPECT_EQ(desk.input_of(c.key), "CANCEL\t5\nCANCEL\t9\n");
        EXPECT_TRUE(desk.state.cancel_requested.count(c.key));
        break;
      case Outcome::Killed:
        EXPECT_EQ(desk.wait_exit(c.key), -1);
        // Nothing may be sent before the kill. The record may be empty or not yet created, and
        // both read as empty text.
        EXPECT_EQ(desk.input_of(c.key), "");
        EXPECT_FALSE(desk.state.cancel_requested.count(c.key));
        break;
    }
    for (const auto* tasks : {&desk.state.send_tasks, &desk.state.receive_tasks}) {
      for (const auto& t : *tasks) {
        // An empty cancelling_group matches no task here, so such a case demands that no task
        // shows the cancel.
        if (t.group == c.cancelling_group)
          EXPECT_EQ(t.status, ui::TaskStatus::Cancelling) << t.group;
        else
          EXPECT_NE(t.status, ui::TaskStatus::Cancelling) << t.group;
      }
    }
  }
}

TEST(Shutdown, ABusyChildWithoutPipedInputIsKilledAtOnce) {
  Desk desk;
  // This child sleeps and has no input pipe, so no cancel can reach it and waiting for it to
  // finish would gain nothing.
  desk.start("send:deaf", false);
  desk.state.send_tasks.push_back(task("send:deaf", "传输中"));
  ui::begin_application_shutdown(desk.state);
  EXPECT_EQ(desk.wait_exit("send:deaf"), -1);
  // It was busy all the same: its group shows the cancel.
  EXPECT_TRUE(desk.state.cancel_requested.count("send:deaf"));
  EXPECT_EQ(desk.state.send_tasks[0].status, ui::TaskStatus::Cancelling);
}

TEST(Shutdown, ASecondBeginChangesNothingAndTheDeadlineEndsTheWait) {
  Desk desk;
  desk.start("send:busy");
  desk.state.send_tasks.push_back(task("send:busy", "传输中"));
  // The lines from here on give the shutdown something to act on: settings to save, and an output
  // mark, a restart wish and a discovery announcement that must be gone afterwards.
  desk.state.settings["remoteReceiveCode"] = "ABCDE12345";
  desk.state.settings["windowX"] = "12";
  desk.state.closed_outputs.insert("send:busy");
  desk.state.receive_restart_after_stop = true;
  desk.state.lan_discovery.record->value.ticket = "own ticket";
  desk.state.lan_discovery.running->store(true);
  auto started = desk.clock;

  EXPECT_FALSE(ui::advance_application_shutdown(desk.state)) << "no shutdown under way";
  ui::begin_application_shutdown(desk.state);
  // Waiting until the first cancel is recorded lets the comparison after the second begin show
  // that no other line has arrived.
  ASSERT_TRUE(eventually([&] { return desk.input_of("send:busy") == "CANCEL\n"; }));
  EXPECT_EQ(desk.state.shutdown_deadline, started + 2s);
  // Discovery is switched off and its ticket withdrawn when the shutdown begins, without waiting
  // for the children.
  EXPECT_FALSE(desk.state.lan_discovery.running->load());
  EXPECT_FALSE(desk.state.lan_discovery.announcement().ticket);

  desk.clock = started + 1s;
  ui::begin_application_shutdown(desk.state);
  // A second begin one second later must not move the deadline on to three seconds after the
  // start.
  EXPECT_EQ(desk.state.shutdown_deadline, started + 2s);
  EXPECT_FALSE(desk.exit_of("send:busy")) << "not killed by the second call";
  EXPECT_EQ(desk.input_of("send:busy"), "CANCEL\n");

  // One millisecond before the deadline nothing ends and nothing is saved. At exactly two seconds
  // the wait is over, so the deadline itself already counts as reached.
  desk.clock = started + 2s - 1ms;
  EXPECT_FALSE(ui::advance_application_shutdown(desk.state));
  EXPECT_TRUE(desk.state.shutting_down);
  EXPECT_EQ(desk.state.processes.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(ui::settings_file_path(desk.data.path())))
      << "nothing saved before the end";

  desk.clock = started + 2s;
  EXPECT_TRUE(ui::advance_application_shutdown(desk.state));
  pid_t pid = desk.pids.at("send:busy");
  int status = 0;
  // The child never ends by itself. When the kill lands before the state lets go of it, the state
  // reaps it on the way out and the pid is no longer ours to wait for; otherwise the test reaps it.
  bool reaped_here = false;
  ASSERT_TRUE(eventually([&] {
    // With WNOHANG the call returns 0 while the child still runs, which keeps the polling going.
    // The pid itself or ECHILD ends it.
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    reaped_here = reaped == pid;
    return reaped_here || (reaped == -1 && errno == ECHILD);
  })) << "killed at the deadline, not only forgotten";
  // The status is filled in only when this call did the reaping, so the signal can be checked only
  // then.
  if (reaped_here) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  EXPECT_TRUE(desk.state.processes.empty());
  EXPECT_TRUE(desk.state.closed_outputs.empty());
  EXPECT_FALSE(desk.state.shutting_down);
  EXPECT_FALSE(desk.state.shutdown_deadline);
  EXPECT_FALSE(desk.state.receive_restart_after_stop);
  // The save comes with the end of the shutdown and has to carry the settings as they stood.
  auto saved = ui::parse_settings_text(read_file(ui::settings_file_path(desk.data.path())));
  EXPECT_EQ(saved["windowX"], "12");
  EXPECT_EQ(saved["remoteReceiveCode"], "ABCDE12345");
  EXPECT_FALSE(ui::advance_application_shutdown(desk.state)) << "the shutdown is over";
}

TEST(Shutdown, EndsBeforeTheDeadlineOnceEveryChildEnded) {
  Desk desk;
  desk.start("lan-recv");
  desk.start("send:idle");
  // The waiting request makes lan-recv busy, so it gets its cancel line and then the end of its
  // input, which lets cat finish. The other child is idle and is killed. Together they cover both
  // ways for a child to end without the deadline.
  desk.state.pending_requests.push_back(request("lan-recv:3"));
  ui::begin_application_shutdown(desk.state);
  // The clock stands still: only the children's ends can finish it.
  EXPECT_TRUE(eventually([&] { return ui::advance_application_shutdown(desk.state); }));
  EXPECT_EQ(desk.input_of("lan-recv"), "CANCEL\t3\n");
  EXPECT_TRUE(desk.state.processes.empty());
}

// The real engine's offline report against the fake service, started from the end of a
// shutdown without children.
struct OfflineReport {
  // One fake service receives the reports of a whole test, so their requests collect in a single
  // list.
  fakes::FakeRendezvous fake;

  void finish_shutdown(const std::string& code, const std::string& token,
                       const std::string& rendezvous) {
    // The desk is gone when this method returns, while the report may still be on its way. The
    // tests therefore wait for the request at the fake service.
    Desk desk;
    desk.state.settings["remoteReceiveCode"] = code;
    desk.state.settings["remoteReceiveToken"] = token;
    desk.state.settings["recvRendezvous"] = rendezvous;
    ui::begin_application_shutdown(desk.state);
    // Without children the first advance already ends the shutdown, although the clock has not
    // moved.
    ASSERT_TRUE(ui::advance_application_shutdown(desk.state));
  }
};

TEST(Shutdown, TheOfflineReportNeedsAValidCodeAndToken) {
  OfflineReport report;
  std::string url = report.fake.url();
  struct Case {
    const char* name;
    std::string code, token;
  };
  // Each row breaks one rule. The token with a g keeps the length of 48, so only its alphabet can
  // be the reason for refusing it. The codes all differ, so an unexpected request would show by
  // its path which row sent it.
  std::vector<Case> refused = {
      {"a token of 47 characters", "AAAAA11111", kToken.substr(1)},
      {"a token with a g", "BBBBB22222", kToken.substr(1) + "g"},
      {"a token of 49 characters", "CCCCC33333", kToken + "a"},
      {"a code with a lower-case letter", "ddddd44444", kToken},
      {"no code", "", kToken},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    report.finish_shutdown(c.code, c.token, url);
  }
  // A report started after the refused ones; had any of those started, its request would come
  // first or about the same time.
  report.finish_shutdown("EEEEE55555", kToken, url);
  ASSERT_TRUE(report.fake.wait_for_requests(1, 20s));
  // The pause gives a request from a refused row time to arrive; without it, one that came just
  // after the first would go uncounted.
  std::this_thread::sleep_for(500ms);
  auto requests = report.fake.requests();
  // The count is asserted before the first entry is read, so an empty list ends the test here.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].path, "/identity/EEEEE55555");
  EXPECT_EQ(requests[0].header("X-Edit-Token"), kToken);
}

TEST(Shutdown, ABlankRendezvousSettingLeavesTheServerToTheRoute) {
  OfflineReport report;
  // A blank address handed over as text would be no server at all; as null the engine takes the
  // fixed server of its environment.
  ASSERT_EQ(setenv("KAVRI_RENDEZVOUS_URL", report.fake.url().c_str(), 1), 0);
  report.finish_shutdown("FFFFF66666", kToken, "   ");
  // A started engine has its own copy of the environment, so the variable can go before the
  // request arrives. Left in place, it would point engines of later tests at a service that has
  // ended.
  unsetenv("KAVRI_RENDEZVOUS_URL");
  ASSERT_TRUE(report.fake.wait_for_requests(1, 20s));
  EXPECT_EQ(report.fake.requests()[0].path, "/identity/FFFFF66666");
}

}  // namespace
