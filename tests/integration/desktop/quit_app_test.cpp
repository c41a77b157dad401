// The real desktop quit from its tray menu, as a user quits it: it exits with status 0, the
// sanitizer build's leak check finds nothing, and no thread but the main one is left when the
// process ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_lab.h"

namespace {

using namespace desktop_lab;

// Starts a desktop that has its engine child and its background work running, and quits it
// from the tray menu; the exit status, or none when it did not end.
std::optional<int> start_and_quit(const Lab& lab, Desktop& desktop) {
  EXPECT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  EXPECT_TRUE(desktop.wait_for_lifecycle("initial tray icon creation returned successfully"));
  EXPECT_TRUE(desktop.wait_for_lifecycle(kServiceStarted));
  EXPECT_TRUE(choose_quit_in_tray_menu(lab));
  return desktop.wait_exit(30s);
}

// What a system-call trace of the desktop says about its threads at its end.
struct ThreadEnds {
  bool leader_ended = false;    // the main thread called exit_group
  std::set<long> threads;       // every thread the process made, the main one left out
  std::set<long> ended_before;  // those that had called exit before that exit_group
  std::map<long, std::string> names;
  std::map<long, std::vector<std::string>> calls;  // what each thread was seen to call
  std::map<long, long> made_by;                    // the thread that made each one
};

// Reads the trace of `strace -f -e trace=clone,clone3,execve,prctl,exit,exit_group`: the desktop
// is the process that ran `program` without arguments; its threads are those made with
// CLONE_THREAD by it or by one of its threads.
ThreadEnds read_thread_ends(const std::string& trace_file, const std::string& program) {
  ThreadEnds ends;
  long leader = -1;
  std::set<long> members;
  // A new thread may run, and even end, before the call that made it returns in the trace: what
  // an unknown id does is kept, with its line, until a thread of that id is made.
  std::map<long, std::vector<std::pair<size_t, std::string>>> early;
  const std::string exec_line = "execve(\"" + program + "\", [\"" + program + "\"], ";
  static const std::regex result(R"(\) += (\d+)$)");
  static const std::regex name(R"(prctl\(PR_SET_NAME, "([^"]*)\")");
  bool done = false;
  std::function<void(long, size_t, size_t, const std::string&)> handle =
      [&](long pid, size_t entry, size_t at, const std::string& call) {
        if (!members.contains(pid)) {
          early[pid].emplace_back(at, call);
          return;
        }
        ends.calls[pid].push_back(call);
        std::smatch match;
        if ((call.starts_with("clone3(") || call.starts_with("clone(")) &&
            call.find("CLONE_THREAD") != std::string::npos &&
            std::regex_search(call, match, result)) {
          long tid = std::stol(match[1]);
          members.insert(tid);
          ends.threads.insert(tid);
          ends.made_by[tid] = pid;
          auto kept = std::move(early[tid]);
          early.erase(tid);
          for (const auto& [line, what] : kept)
            if (line > entry && members.contains(tid)) handle(tid, line, line, what);
        } else if (call.starts_with("prctl(PR_SET_NAME") && std::regex_search(call, match, name)) {
          ends.names[pid] = match[1];
        } else if (call.starts_with("exit(") && pid != leader) {
          ends.ended_before.insert(pid);
          // Its id is free once it has gone, and a loaded machine soon gives it to another
          // process, such as an engine child of this desktop.
          members.erase(pid);
        } else if (call.starts_with("exit_group(") && pid == leader) {
          ends.leader_ended = true;
          done = true;
        }
      };

  std::ifstream in(trace_file);
  std::string line;
  std::map<long, std::pair<std::string, size_t>> unfinished;
  for (size_t at = 1; !done && std::getline(in, line); ++at) {
    std::istringstream fields(line);
    long pid = 0;
    if (!(fields >> pid)) continue;
    // strace pads short pids with spaces.
    std::string call;
    std::getline(fields >> std::ws, call);
    size_t entry = at;
    // A call that another thread's event interrupted comes back as "<... name resumed>"; an
    // exit never comes back, its entry is what counts.
    if (call.ends_with("<unfinished ...>")) {
      call.resize(call.size() - 16);
      if (!call.starts_with("exit(") && !call.starts_with("exit_group(")) {
        unfinished[pid] = {call, at};
        continue;
      }
    }
    if (call.starts_with("<... ")) {
      auto resumed = call.find("resumed>");
      if (resumed == std::string::npos) continue;
      entry = unfinished[pid].second;
      call = unfinished[pid].first + call.substr(resumed + 8);
      unfinished.erase(pid);
    }
    if (leader < 0) {
      if (call.starts_with(exec_line) && call.ends_with("= 0")) {
        leader = pid;
        members = {pid};
      }
      continue;
    }
    handle(pid, entry, at, call);
  }
  return ends;
}

TEST(DesktopQuit, QuitFromTheTrayMenuExitsWithStatusZeroAndLeaksNothing) {
  Lab lab(true);
  Home home;
  Desktop desktop(lab, home);
  EXPECT_EQ(start_and_quit(lab, desktop), 0) << desktop.process().err();
  // The sanitizer build checks for leaks as the desktop ends; any other build writes neither.
  const std::string& err = desktop.process().err();
  EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
  EXPECT_EQ(starting_with(home.lifecycle(), "UI run function completed cleanly").size(), 1u);
}

// A start while the desktop quits, after the quit was decided, is not handed to the instance
// that is going away: it waits for that instance to let go and opens a window of its own, which
// quits in turn.
TEST(DesktopQuit, AStartDuringAQuitOpensAWindow) {
  Lab lab(true);
  Home home;
  Desktop dying(lab, home);
  ASSERT_TRUE(dying.wait_for_lifecycle(kShown)) << dying.process().err();
  ASSERT_TRUE(dying.wait_for_lifecycle("initial tray icon creation returned successfully"));
  ASSERT_TRUE(dying.wait_for_lifecycle(kServiceStarted));
  ASSERT_TRUE(choose_quit_in_tray_menu(lab));
  ASSERT_TRUE(dying.wait_for_lifecycle("application shutdown requested", 10s));
  Desktop next(lab, home);
  EXPECT_EQ(dying.wait_exit(30s), 0) << dying.process().err();
  auto count = [&](const std::string& prefix) {
    next.process().pump(1ms);
    return starting_with(home.lifecycle(), prefix).size();
  };
  auto log = [&] {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    return text;
  };
  EXPECT_TRUE(wait_until([&] { return count(kShown) == 2; }, 30s)) << next.process().err() << log();
  EXPECT_EQ(count("secondary instance forwarded activation"), 0u);
  EXPECT_FALSE(next.process().exited());
  EXPECT_TRUE(wait_window(lab.display(), "RarorUvud"));
  ASSERT_TRUE(wait_until(
      [&] { return count("initial tray icon creation returned successfully") == 2; }, 30s));
  ASSERT_TRUE(wait_until([&] { return count(kServiceStarted) == 2; }, 30s));
  EXPECT_TRUE(choose_quit_in_tray_menu(lab));
  EXPECT_EQ(next.wait_exit(30s), 0) << next.process().err();
}

// The trace records when each thread of the desktop called exit and when its main thread called
// exit_group: a thread still running then has no exit of its own before it. The leak check
// cannot run under a tracer and is left to the test above.
TEST(DesktopQuit, QuitFromTheTrayMenuLeavesNoThreadRunning) {
  Lab lab(true);
  Home home;
  test_support::TempDir scratch;
  const std::string trace = scratch.path() + "/trace";
  const std::string wrapper = scratch.path() + "/traced-desktop";
  {
    std::ofstream script(wrapper);
    script << "#!/bin/sh\nexec strace -f -qq -s 4096 --seccomp-bpf -e signal=none"
           << " -e trace=clone,clone3,execve,prctl,exit,exit_group -o '" << trace << "' '"
           << KAVRI_BINARY << "'\n";
  }
  ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
  Desktop desktop(lab, home, {"ASAN_OPTIONS=detect_leaks=0"}, {}, Launch{wrapper, ""});
  EXPECT_EQ(start_and_quit(lab, desktop), 0) << desktop.process().err();

  ThreadEnds ends = read_thread_ends(trace, KAVRI_BINARY);
  ASSERT_TRUE(ends.leader_ended) << "no exit_group of the desktop's main thread in " << trace;
  // The desktop runs more than its main thread: readers, discovery, the runtime's workers.
  EXPECT_GT(ends.threads.size(), 4u);
  std::string running;
  for (long tid : ends.threads) {
    if (ends.ended_before.contains(tid)) continue;
    running += " " + std::to_string(tid) + " (" +
               (ends.names.contains(tid) ? ends.names[tid] : std::string("unnamed")) + ":";
    long maker = ends.made_by[tid];
    running += " made by " + std::to_string(maker) + " (" +
               (ends.names.contains(maker) ? ends.names[maker] : std::string("unnamed")) + ")";
    for (const auto& call : ends.calls[tid]) running += " " + call.substr(0, 80) + ";";
    running += ")";
  }
  EXPECT_EQ(running, "") << "threads still running when the desktop ended";
}

}  // namespace
