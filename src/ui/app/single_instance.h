// One desktop instance per user: the first start holds a lock file in the data folder and listens
// on a per-user local socket; a later start sends one activation message there and ends, and the
// running instance brings its main window to the front, or, while it quits, tells the later start
// to wait for its lock.
#pragma once

#include <filesystem>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include "ui/events/activation_gate.h"
#include "ui/events/event_queue.h"
#include "util/error.h"
#include "util/thread_group.h"

namespace ui::single_instance {

namespace unix {

// The activation socket and the group of its listener thread; stopping removes the socket file.
class PlatformGuard {
 public:
  PlatformGuard(std::filesystem::path socket_path, std::unique_ptr<util::ThreadGroup> listener);
  PlatformGuard(PlatformGuard&&) noexcept = default;
  PlatformGuard& operator=(PlatformGuard&&) = delete;
  ~PlatformGuard();

 private:
  std::filesystem::path socket_path_;
  std::unique_ptr<util::ThreadGroup> listener_;
};

}  // namespace unix

// Held by the single running instance; dropping it stops the listener, removes the socket and
// releases the lock.
class SingleInstance {
 public:
  SingleInstance(int lock_fd, unix::PlatformGuard guard);
  SingleInstance(SingleInstance&& other) noexcept;
  SingleInstance& operator=(SingleInstance&&) = delete;
  ~SingleInstance();

 private:
  int lock_fd_;
  std::unique_ptr<unix::PlatformGuard> guard_;
};

// Another instance holds the lock and was asked to show itself.
struct Forwarded {};

using StartOutcome = std::variant<Forwarded, SingleInstance>;

// "kavri-zori-<real user id>.sock" in $XDG_RUNTIME_DIR when that is an absolute path (a folder only
// this user can write to), else in the temporary folder.
std::filesystem::path activation_socket_path();

// `paths` are items for the running instance; they are not sent on this platform. Activations of
// later starts go into `queue` while `gate` is open; a start that finds the running instance's
// gate closed, or an older running build that takes activations without answering, activates it
// once at most, waits for that instance to end and then becomes the single instance itself.
util::Result<StartOutcome> try_start(const std::filesystem::path& data_dir, EventQueueHandle queue,
                                     ActivationGateHandle gate,
                                     const std::vector<std::filesystem::path>& paths);

}  // namespace ui::single_instance
