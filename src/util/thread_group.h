// Threads that one owner starts and that end with it: each runs its body to the end on a named
// thread of its own, and stopping the group asks every body to return and joins every thread.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace util {

class ThreadGroup {
 public:
  ThreadGroup() = default;
  // Stops and joins what still runs.
  ~ThreadGroup();
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Runs `body` on a new thread named `name`, with the token that stop_and_join() triggers.
  // False when the group was stopped or no thread could be started; `body` never runs then.
  // Threads that have finished since the last call are joined first, so the group holds only
  // the ones still running.
  bool start(std::string name, std::function<void(std::stop_token)> body);
  // Asks every thread to stop and joins them all; later start() calls start nothing. A body that
  // blocks somewhere its token cannot reach must be woken by its owner first (its pipe closed,
  // its flag cleared).
  void stop_and_join();

 private:
  struct Member {
    std::jthread thread;
    bool finished = false;  // set under the group's mutex as the body's last act
  };

  std::mutex mutex_;
  bool stopped_ = false;
  std::list<Member> members_;
};

}  // namespace util
