/*
 * Keeps each thread in a list node that the thread itself marks as finished under the mutex.
 * start() clears out the marked nodes, and stop_and_join() takes the whole list.
 */
#include "util/thread_group.h"

#include <system_error>
#include <utility>

#include "util/thread_name.h"

namespace util {

ThreadGroup::~ThreadGroup() {
  stop_and_join();
}

bool ThreadGroup::start(std::string name, std::function<void(std::stop_token)> body) {
  std::list<Member> finished;
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  for (auto it = members_.begin(); it != members_.end();) {
    auto next = std::next(it);
    if (it->finished) finished.splice(finished.end(), members_, it);
    it = next;
  }
  auto member = members_.emplace(members_.end());
  try {
    member->thread = std::jthread([this, member, name = std::move(name),
                                   body = std::move(body)](std::stop_token token) mutable {
      set_current_thread_name(name);
      body(std::move(token));
      // Destroys what the body captured before the thread counts as finished, and outside the
      // mutex.
      body = nullptr;
      std::lock_guard lock(mutex_);
      member->finished = true;
    });
  } catch (const std::system_error&) {
    members_.erase(member);
    return false;
  }
  // The finished threads are joined as `finished` goes, once the lock is given back: each has at
  // most its return left to run.
  return true;
}

void ThreadGroup::stop_and_join() {
  // The joins run without the mutex: a thread's last step takes it, so joining under it would
  // deadlock.
  std::list<Member> members;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    members.swap(members_);
  }
  // Every stop is asked for before the first join, so the threads wind down together.
  for (auto& member : members) member.thread.request_stop();
  for (auto& member : members) {
    if (member.thread.joinable()) member.thread.join();
  }
}

}  // namespace util
